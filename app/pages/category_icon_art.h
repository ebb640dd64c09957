#pragma once

#include "engine/core/game_object.h"
#include "engine/core/geometry.h"

namespace app {

// The category icons, drawn from the theme's shapes: each is a small glyph in
// one ink colour on a round badge, its details cut out in the badge's colour.
class CategoryIconArt {
 public:
  static constexpr int Count = 14;
  // The ink shapes are named "Ink" so that a tint reaches them and not the cut-outs.
  static constexpr const char* InkName = "Ink";

  // A badge of the diameter with glyph number `motif` on it, centred in parent.
  static engine::GameObject* Draw(engine::GameObject* parent, int motif, float diameter, engine::Color ink,
                                  engine::Color badge);
  // Colours every ink shape below the icon.
  static void Tint(engine::GameObject* icon, engine::Color ink);
};

}  // namespace app
