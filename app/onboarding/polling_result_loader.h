#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"
#include "engine/core/static_event.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace app {

// The analysis page's progress bar: sends the questionnaire's answers to the advice service, keeps
// the five affirmations it writes in the own-phrases category "For you", and meanwhile moves the bar
// with its changing captions. A failed request is tried again, up to three attempts over the
// loader's life; onFinish is raised once the bar has run to the end.
class PollingResultLoader : public engine::Component {
 public:
  static constexpr int MaxAttempts = 3;
  static constexpr int AffirmationsCount = 5;
  static constexpr int PollingIcon = 11;
  static constexpr double WaitingStepSeconds = 0.2;
  static constexpr double FinishingStepSeconds = 0.02;

  engine::Text* text = nullptr;
  engine::Slider* slider = nullptr;
  int currentProgress = 0;
  int scoringAttempts = 0;
  engine::Event<> onFinish;

  void StartScoring();
  // The answers but the gender one, each translated and followed by ", ".
  static std::string CreateScoringRequest();
  void UpdateSliderProgress(int progress);

  static engine::ObjectTemplate Template();

 private:
  engine::Routine Scoring();
  engine::Routine WaitingAnimation();
  engine::Routine FinishingAnimation();
  void StopWaiting();

  engine::RoutineRef waiting;
};

}  // namespace app
