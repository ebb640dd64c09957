#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// Says that no own phrase has been voiced yet.
class MyOwnPhrasesAttentionPanel : public FaderPanel {
 public:
  // Sets the message and opens the panel.
  void OpenPanel();

  static engine::ObjectTemplate Template();
};

}  // namespace app
