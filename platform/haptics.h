#pragma once

namespace platform {

// The phone's light haptic tap. A desktop has nothing to tap with, and the
// simulated phones feel nothing either.
class Haptics {
 public:
  static void LightTap();
};

}  // namespace platform
