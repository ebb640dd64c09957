#pragma once

#include <functional>

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"

namespace app {

// A question with Next and Skip. It does not close itself: the callbacks decide.
class SettingsPrompt : public FaderPanel {
 public:
  engine::Button* NextButton = nullptr;
  engine::Button* SkipButton = nullptr;
  std::function<void()> OnNextButtonPressed;
  std::function<void()> OnSkipButtonPressed;

  void SetNextButtonAction(std::function<void()> action) { OnNextButtonPressed = std::move(action); }
  void SetSkipButtonAction(std::function<void()> action) { OnSkipButtonPressed = std::move(action); }

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;
};

}  // namespace app
