#pragma once

#include <string>

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// Sets one phrase as a reminder.
class RemindPhrasePanel : public FaderPanel {
 public:
  std::string phraseText;

  static engine::ObjectTemplate Template();
};

}  // namespace app
