#pragma once

namespace platform {

// Whether the screen may dim and sleep while the application runs: kept awake
// while something plays that the user watches, given back to the system's own
// setting afterwards. In a window the desktop's screen saver is held off
// (SDL's screen saver control); a headless or driven run only records it.
class ScreenAwake {
 public:
  // Set once the window is open: the state is applied to the desktop at once,
  // so a window starts under the system's setting, and on every change.
  static void SetDesktopControl(bool enabled);

  static void KeepAwake();
  // The screen sleeps again by the system's setting.
  static void RestoreSleep();

  static bool IsKeptAwake();
  // Times the state changed in this run, for the driver.
  static int Changes();
  static void Reset();

 private:
  static void Apply();
};

}  // namespace platform
