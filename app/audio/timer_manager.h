#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/static_event.h"

namespace app {

// The sleep timer: counts on the fixed step while it runs, shows the time left
// on the listening controls and stops autoplay when it runs out. Its state is
// static so that it outlives the timer panel; one object in the main scene counts,
// and the count is that object's: it starts from the start values when the object
// is made and is dropped with it.
class TimerManager : public engine::Component {
 public:
  static inline float currentTime = 1;  // minutes
  static inline bool timerStarted = false;
  static inline double timeSpent = 0;  // seconds

  // The time left as "MM:SS", on every step.
  static inline engine::Event<std::string> OnTimerChange;
  static inline engine::Event<> OnTimerStop;

  static void StartTimer(float time);
  static void StopTimer();
  static bool IsTimerStarted() { return timerStarted; }
  static float GetTimeLeft();
  static float GetCurrentTimeInSeconds() { return currentTime * 60; }
  static float GetCurrentTimeSpent();
  static void SetTimeSpent(double newTimeSpent) { timeSpent = newTimeSpent; }
  // "MM:SS" of a count of seconds; hours are not shown.
  static std::string Format(int seconds);

 protected:
  void Awake() override { ToStartValues(); }
  void FixedUpdate() override;
  bool AtRest() const override { return !timerStarted; }
  void OnDestroy() override { ToStartValues(); }

 private:
  static void ToStartValues();
};

}  // namespace app
