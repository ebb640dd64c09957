#pragma once

#include "engine/core/geometry.h"

namespace engine {

// The display the host shows the application on, in pixels; the safe area is
// the part not covered by notches or system bars (the whole screen here).
class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  static Rect safeArea();
  static void Set(int width, int height, float dpi);
  static void SetSafeArea(Rect area);
  // The frame rate the application asks the host for.
  static int targetFrameRate;
};

}  // namespace engine
