/*
 * Accumulates frame time from one step per BeginFrame and, once a date has been set, derives the
 * wall clock from it. Readers return the stored values, so code within a frame sees one time,
 * while realtimeSinceStartup asks the steady clock directly. SetNow pairs a date with the current
 * frame time, and Now adds the frame time passed since.
 */
#include "engine/core/clock.h"

#include <ctime>

namespace engine {
namespace {

using Steady = std::chrono::steady_clock;

struct ClockState {
  Time::Mode mode = Time::Mode::Virtual;
  Steady::time_point start = Steady::now();
  Steady::time_point lastFrame = Steady::now();
  double time = 0;
  double delta = 0;
  long frames = 0;
  bool started = false;
};

// Built on first use, so real time counts from the first call into Time, or from the last Reset.
ClockState& ClockData() {
  static ClockState state;
  return state;
}

struct WallState {
  std::optional<WallClock::TimePoint> base;
  double baseFrameTime = 0;
};

WallState& Wall() {
  static WallState state;
  return state;
}

}  // namespace

void Time::SetMode(Mode mode) { ClockData().mode = mode; }
Time::Mode Time::CurrentMode() { return ClockData().mode; }
double Time::time() { return ClockData().time; }
double Time::deltaTime() { return ClockData().delta; }
long Time::frameCount() { return ClockData().frames; }

double Time::realtimeSinceStartup() { return std::chrono::duration<double>(Steady::now() - ClockData().start).count(); }

void Time::BeginFrame() {
  auto& s = ClockData();
  auto now = Steady::now();
  // The first real frame steps by 0: lastFrame dates from the building of the state, so loading
  // time would otherwise count as a step.
  if (!s.started) {
    s.started = true;
    s.delta = s.mode == Mode::Virtual ? VirtualFrame : 0.0;
  } else if (s.mode == Mode::Virtual) {
    s.delta = VirtualFrame;
  } else {
    // A long stall (debugger, suspended window) must not become one huge step.
    s.delta = std::min(std::chrono::duration<double>(now - s.lastFrame).count(), 0.25);
  }
  s.lastFrame = now;
  s.time += s.delta;
  ++s.frames;
}

void Time::PassIdle(double seconds) {
  auto& s = ClockData();
  if (s.mode != Mode::Real || !(seconds > 0)) return;
  s.time += seconds;
  // Moving lastFrame too keeps the wait from being counted twice: after 5 s idle and a frame 5.016
  // s after the last, delta is 0.016, not the 0.25 cap.
  s.lastFrame += std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
}

void Time::Reset() {
  auto mode = ClockData().mode;
  ClockData() = ClockState{};
  ClockData().mode = mode;
}

WallClock::TimePoint WallClock::Now() {
  auto& w = Wall();
  if (!w.base) return std::chrono::system_clock::now();
  auto elapsed = std::chrono::duration<double>(Time::time() - w.baseFrameTime);
  // Rounded, not truncated: 60 frames of 1/60 s sum to a hair under a second.
  return *w.base + std::chrono::round<std::chrono::system_clock::duration>(elapsed);
}

bool WallClock::SetLocal(const std::string& isoLocal) {
  std::tm tm{};
  int fields = std::sscanf(isoLocal.c_str(), "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                           &tm.tm_min, &tm.tm_sec);
  // Seconds may be left out: "2024-05-01T08:30" fills five fields and tm_sec stays 0.
  if (fields < 5) return false;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // Negative lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  const std::tm given = tm;
  std::time_t t = std::mktime(&tm);
  if (t == -1) return false;
  // mktime carries out-of-range fields over ("02-30" becomes March 2nd): such a time was not meant.
  if (tm.tm_year != given.tm_year || tm.tm_mon != given.tm_mon || tm.tm_mday != given.tm_mday ||
      tm.tm_hour != given.tm_hour || tm.tm_min != given.tm_min || tm.tm_sec != given.tm_sec) {
    return false;
  }
  SetNow(std::chrono::system_clock::from_time_t(t));
  return true;
}

void WallClock::SetNow(TimePoint now) {
  Wall().base = now;
  Wall().baseFrameTime = Time::time();
}

void WallClock::ClearOverride() { Wall().base.reset(); }

}  // namespace engine
