#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace engine {

// Frame time. Real mode measures the wall time between frames (the window);
// virtual mode advances exactly 1/60 s per frame (headless runs and tests),
// so waiting a minute of application time costs no real time.
class Time {
 public:
  enum class Mode { Real, Virtual };
  static constexpr double FixedDeltaTime = 0.02;
  static constexpr double VirtualFrame = 1.0 / 60.0;

  static void SetMode(Mode mode);
  static Mode CurrentMode();

  static double time();  // seconds since start, at the beginning of this frame
  static double deltaTime();
  static double fixedDeltaTime() { return FixedDeltaTime; }
  static long frameCount();
  static double realtimeSinceStartup();

  // Called by the frame loop once per frame.
  static void BeginFrame();
  // Real mode: the host waited this long with nothing to run. The clock moves
  // on by it outside any frame's step, so timed waits come due on time and no
  // component sees one huge step.
  static void PassIdle(double seconds);
  static void Reset();
};

// The local wall clock (date and hour of the user's day). Tests and the
// driver can set it; once set it runs on with frame time.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static TimePoint Now();
  // The local time to report from now on, given as a local "YYYY-MM-DDTHH:MM:SS".
  static bool SetLocal(const std::string& isoLocal);
  static void SetNow(TimePoint now);
  static void ClearOverride();
};

}  // namespace engine
