#pragma once

#include <string>

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace app {

// Sets one phrase as a reminder after a chosen number of hours. The panel
// stays open after scheduling, so the user sees what was set.
class RemindPhrasePanel : public FaderPanel {
 public:
  static constexpr float MinHours = 1;
  static constexpr float MaxHours = 24;
  // The last delay chosen, in hours; kept for the next panel.
  static inline float currentTime = 1;

  std::string phraseText;
  engine::Text* PhraseText = nullptr;
  engine::Slider* ScheduleSlider = nullptr;
  engine::Text* TimerSplashText = nullptr;
  engine::Button* ScheduleButton = nullptr;
  // Says that the reminder is set, once it is.
  engine::Text* ScheduledText = nullptr;

  void SetPhraseText(const std::string& text);
  // Keeps the delay and shows it in decimal, with a leading "0" below 10.
  void SetHours(float hours);
  void Schedule();

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;
};

}  // namespace app
