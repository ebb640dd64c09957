/*
 * Checks frame time and the settable wall clock by running a known number of virtual frames and
 * comparing readings from before and after. Each frame adds a sixtieth of a second, so the
 * expected values are exact and no test has to sleep. A time given to SetLocal runs on with the
 * frames until the engine is reset.
 */
#include "engine/core/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

#include "frame_loop_test.h"

namespace engine::test {
namespace {

using ClockTest = FrameLoopTest;

// Breaks the time down in the machine's own zone, the one SetLocal's text is meant in.
std::tm LocalFields(WallClock::TimePoint t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  return tm;
}

double SecondsBetween(WallClock::TimePoint from, WallClock::TimePoint to) {
  return std::chrono::duration<double>(to - from).count();
}

TEST_F(ClockTest, VirtualFramesAdvanceBySixtiethsOfASecond) {
  long done = 0;
  for (long frames : {1L, 60L, 6000L}) {
    // The totals are cumulative, so only the difference is run: 1, then 59, then 5940 frames.
    Frames(static_cast<int>(frames - done));
    done = frames;
    EXPECT_EQ(Time::frameCount(), frames);
    EXPECT_DOUBLE_EQ(Time::deltaTime(), 1.0 / 60);
    EXPECT_NEAR(Time::time(), frames / 60.0, 1e-9) << frames << " frames";
  }
}

TEST_F(ClockTest, WallClockSetLocallyRunsOnWithFrameTime) {
  Frames(10);
  ASSERT_TRUE(WallClock::SetLocal("2026-12-22T10:00:00"));
  const WallClock::TimePoint set = WallClock::Now();
  const std::tm start = LocalFields(set);
  EXPECT_EQ(start.tm_year + 1900, 2026);
  EXPECT_EQ(start.tm_mon + 1, 12);
  EXPECT_EQ(start.tm_mday, 22);
  EXPECT_EQ(start.tm_hour, 10);
  EXPECT_EQ(start.tm_min, 0);
  EXPECT_EQ(start.tm_sec, 0);

  Frames(90);
  EXPECT_NEAR(SecondsBetween(set, WallClock::Now()), 1.5, 1e-6);

  ASSERT_TRUE(WallClock::SetLocal("2026-12-22T23:59:59"));
  // Sixty frames are one second, which carries the clock over midnight into the next day.
  Frames(60);
  const std::tm next = LocalFields(WallClock::Now());
  EXPECT_EQ(next.tm_mday, 23);
  EXPECT_EQ(next.tm_hour, 0);
  EXPECT_EQ(next.tm_min, 0);
  EXPECT_EQ(next.tm_sec, 0);
}

TEST_F(ClockTest, SetLocalRejectsWhatIsNotALocalDateAndTime) {
  ASSERT_TRUE(WallClock::SetLocal("2026-12-22T10:00:00"));
  const WallClock::TimePoint before = WallClock::Now();
  // February 30 has each field within its usual range, so only a check of the day against its
  // month refuses it.
  for (const char* text : {"", "tomorrow", "2026-12-22", "2026-13-01T10:00:00", "2026-02-30T10:00:00",
                           "2026-12-22T24:00:00", "2026-12-22T10:60:00", "2026-12-22T10:00:61"}) {
    EXPECT_FALSE(WallClock::SetLocal(text)) << '"' << text << '"';
  }
  EXPECT_EQ(WallClock::Now(), before) << "a rejected time leaves the clock as it was";
}

TEST_F(ClockTest, EngineResetReturnsToTheSystemWallClock) {
  ASSERT_TRUE(WallClock::SetLocal("2001-01-01T00:00:00"));
  Frames(60);
  ResetEngine();
  EXPECT_NEAR(SecondsBetween(std::chrono::system_clock::now(), WallClock::Now()), 0, 5);
}

}  // namespace
}  // namespace engine::test
