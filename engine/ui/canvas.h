#pragma once

#include "engine/core/component.h"
#include "engine/core/geometry.h"

namespace engine {

// The root of a tree of screen elements. Its rectangle is the screen in
// canvas units: the reference resolution scaled to the screen's shape, with
// width and height matched by matchWidthOrHeight (0 width, 1 height,
// blended logarithmically between).
class Canvas : public Component {
 public:
  Vec2 referenceResolution{460, 959};
  float matchWidthOrHeight = 0.5f;
  // Draw order among canvases: higher on top.
  int sortingOrder = 0;

  // Screen pixels per canvas unit.
  float ScaleFactor() const;
  // The canvas rectangle in canvas units, origin at the bottom left.
  Rect CanvasRect() const;
};

}  // namespace engine
