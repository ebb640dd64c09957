#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// Asks the advice service for phrases.
class AiPanel : public FaderPanel {
 public:
  static engine::ObjectTemplate Template();
};

}  // namespace app
