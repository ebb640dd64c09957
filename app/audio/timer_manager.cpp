/*
 * Counts the sleep timer in static state: a length in minutes and the seconds already spent. Each
 * fixed step adds to the spent time and derives the time left from the two, then either publishes
 * it as text or ends the timer.
 */
#include "app/audio/timer_manager.h"

#include <cmath>
#include <cstdio>

#include "app/audio/game_play_panel_timer.h"
#include "app/audio/path_follower_state.h"
#include "engine/core/clock.h"

namespace app {
namespace {

// Rounds up, forgiving the drift of summing fixed steps: fifty steps of
// 0.02 s are one second, not a hair more.
float CeilSeconds(double seconds) { return static_cast<float>(std::ceil(seconds - 1e-6)); }

}  // namespace

void TimerManager::StartTimer(float time) {
  currentTime = time;
  timerStarted = true;
}

void TimerManager::StopTimer() {
  timerStarted = false;
  timeSpent = 0;
  GamePlayPanelTimer::OnHideTimerCount.Invoke();
}

float TimerManager::GetTimeLeft() { return CeilSeconds(static_cast<double>(currentTime) * 60 - timeSpent); }

float TimerManager::GetCurrentTimeSpent() { return CeilSeconds(timeSpent); }

// Minutes wrap at sixty: 125 gives "02:05" and 3600 gives "00:00".
std::string TimerManager::Format(int seconds) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", (seconds / 60) % 60, seconds % 60);
  return text;
}

void TimerManager::ToStartValues() {
  currentTime = 1;
  timerStarted = false;
  timeSpent = 0;
}

void TimerManager::FixedUpdate() {
  if (!timerStarted) return;
  timeSpent += engine::Time::fixedDeltaTime();
  const float left = GetTimeLeft();
  if (left <= 0) {
    // Stops before the events go out, so their listeners already see timerStarted false and
    // timeSpent zero.
    StopTimer();
    GamePlayPanelTimer::OnPlayButtonNotPlaying.Invoke();
    PathFollowerState::OnStopCategoryPlayRequest.Invoke();
    OnTimerStop.Invoke();
    return;
  }
  const std::string text = Format(static_cast<int>(left));
  GamePlayPanelTimer::OnSetTimerCount.Invoke(text);
  OnTimerChange.Invoke(text);
}

}  // namespace app
