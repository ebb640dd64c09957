#pragma once

#include "engine/core/geometry.h"

namespace engine {

// Where a portrait screen of fixed proportions lies in a window of any size:
// the largest rectangle of whole drawable pixels with the screen's aspect that
// fits, centred, the rest left black. The engine's screen is that rectangle,
// drawn at its own pixel size, so nothing is stretched.
struct Letterbox {
  // The screen's rectangle in drawable pixels.
  int x = 0;
  int y = 0;
  int width = 1;
  int height = 1;
  // Drawable pixels per window coordinate (above 1 on high-density displays).
  Vec2 pixelsPerPoint{1, 1};

  // `logical` gives the proportions; the window's size in its own coordinates
  // (those of the mouse) and its drawable size in pixels.
  static Letterbox Fit(Vec2 logical, Vec2 windowSize, Vec2 drawableSize);

  // A point in window coordinates as screen pixels (origin at the rectangle's
  // top left); points beside the rectangle map outside the screen.
  Vec2 ToScreen(Vec2 window) const;
  bool OnScreen(Vec2 screen) const;
};

}  // namespace engine
