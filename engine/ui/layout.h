#pragma once

#include "engine/core/game_object.h"
#include "engine/core/geometry.h"

namespace engine {

class Canvas;

// Where screen elements lie. Canvas units have their origin at the bottom
// left of the canvas, y upwards. An object without a rectangle takes its
// parent's; one outside any canvas has none (world objects).
class Layout {
 public:
  // The element's rectangle in canvas units (before its own rotation and scale).
  static Rect CanvasRectOf(const GameObject& object);
  // The same in screen pixels, origin at the top left, y downwards (for
  // drawing and pointer hit tests).
  static Rect ScreenRectOf(const GameObject& object);
  static const Canvas* CanvasOf(const GameObject& object);
  // Screen pixels (top-left origin) to canvas units of the object's canvas.
  static Vec2 ScreenToCanvas(const GameObject& object, Vec2 screen);
  // A child rectangle inside a parent rectangle.
  static Rect Resolve(const RectTransform& rect, const Rect& parent);
};

}  // namespace engine
