#pragma once

#include "app/reminders/intent_data.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// Shares the text that came with a reminder.
class ShareMessagePanel : public FaderPanel {
 public:
  IntentData intentData;

  // Keeps the data, shows its text and opens the panel.
  void ShowPanel(const IntentData& data);

  static engine::ObjectTemplate Template();
};

}  // namespace app
