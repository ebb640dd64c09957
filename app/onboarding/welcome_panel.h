#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The welcome questionnaire.
class WelcomePanel : public FaderPanel {
 public:
  // Opened for the questionnaire alone, from its first question.
  bool pollingOnly = false;

  void ShowPollingOnly();

  static engine::ObjectTemplate Template();
};

}  // namespace app
