#pragma once

namespace platform {

// The phone's light haptic tap. A desktop has nothing to tap with; the
// simulated phones count the taps.
class Haptics {
 public:
  static void LightTap();
  static int Taps();
  static void Reset();
};

}  // namespace platform
