#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The choice of the sleep timer.
class TimerPanel : public FaderPanel {
 public:
  static engine::ObjectTemplate Template();
};

}  // namespace app
