#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The user's gender, for phrases that fit.
class GenderPanel : public FaderPanel {
 public:
  static engine::ObjectTemplate Template();
};

}  // namespace app
