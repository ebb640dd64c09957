#pragma once

#include <string>

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace app {

// The choice of the sleep timer: minutes on a slider, with start and stop.
// Shows the time left while the timer runs, the chosen minutes otherwise.
class TimerPanel : public FaderPanel {
 public:
  static constexpr float MinMinutes = 1;
  static constexpr float MaxMinutes = 120;

  engine::Slider* TimerSlider = nullptr;
  engine::Text* TimerSplashText = nullptr;
  // Says what the number is; hidden while the splash shows the time left.
  engine::Text* MinutesLabel = nullptr;
  engine::Button* StartTimerButton = nullptr;
  engine::Button* StopTimerButton = nullptr;
  engine::Button* previousButton = nullptr;
  engine::Button* nextButton = nullptr;

  // Minutes in decimal, two digits at least.
  static std::string MinutesText(int minutes);

  static engine::ObjectTemplate Template();

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  int SliderMinutes() const;
  void ShowMinutes(int minutes);
  void StartLook();
  void StopLook();
  void PanelStart();
  void Step(int delta);
};

}  // namespace app
