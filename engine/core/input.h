#pragma once

namespace engine {

// Input state of the current frame, fed by the host (window or driver)
// before the frame runs and cleared after it.
class Input {
 public:
  // The back key (Escape on the desktop) was released during this frame.
  static bool BackKeyUp();
  static void PressBack();
  static void EndFrame();
};

}  // namespace engine
