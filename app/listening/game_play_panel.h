#pragma once

#include "app/reminders/intent_data.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"

namespace app {

// The controls that lie over a listening: play and stop, marks, timer, share, remind, settings, rating.
class GamePlayPanel : public FaderPanel {
 public:
  // Raised by the share button with the phrase to share; the panel manager opens the share panel.
  static inline engine::Event<IntentData> OnShareButtonClick;

  static engine::ObjectTemplate Template();
};

}  // namespace app
