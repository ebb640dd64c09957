#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/geometry.h"

namespace engine {

// A picture or a soft round dot in the world, centred on its object.
class SpriteRenderer : public Component {
 public:
  // A picture file (PNG, JPEG); empty draws a soft round dot.
  std::string source;
  Color color{1, 1, 1, 1};
  // In world units, before the object's scale.
  Vec2 size{1, 1};
  // Adds light instead of covering what lies below: glowing dots and halos.
  bool additive = false;
  // Draw order among world objects: higher on top; ties keep the tree order.
  int sortingOrder = 0;
  // Off: a dot of faint dust, added after the glow and never feeding it, so
  // moving it repaints only around it instead of the whole glowing world.
  // Pictures always glow.
  bool glows = true;
};

}  // namespace engine
