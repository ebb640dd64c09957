#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/geometry.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {

// Small builders of the start screens' elements in the theme's look, so the
// start screen, the language selector and the loading overlay match.
class ScreenParts {
 public:
  // Anchored to the top edge of the parent, horizontally centred, top at `top`
  // below it.
  static engine::RectTransform TopCentered(engine::Vec2 size, float top);
  // Anchored to the bottom edge of the parent, horizontally centred, bottom at
  // `bottom` above it.
  static engine::RectTransform BottomCentered(engine::Vec2 size, float bottom);

  static engine::Text* AddLabel(engine::GameObject* parent, const std::string& name, const std::string& text,
                                engine::RectTransform rect, float fontSize, engine::Color color);
  static engine::Image* AddShape(engine::GameObject* parent, const std::string& name, engine::RectTransform rect,
                                 engine::Color color, float cornerRadius);
  // A plain circle that lets taps through.
  static engine::Image* AddDisc(engine::GameObject* parent, const std::string& name, float diameter,
                                engine::Color color, engine::Vec2 position = {});
  // A rounded button with a centred label in its child "Text".
  static engine::Button* AddButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                                   engine::RectTransform rect, engine::Color fill, engine::Color textColor);

  // The start screen behind its loading indicator: the sky with the dusk and the stars, the
  // glowing emblem, the name and the tagline.
  static void AddStartBackdrop(engine::GameObject* parent);

  static engine::Color Opaque(engine::Color c) { return {c.r, c.g, c.b, 1}; }
  static engine::Color WithAlpha(engine::Color c, float a) { return {c.r, c.g, c.b, a}; }
};

}  // namespace app
