#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The listening settings.
class Settings : public FaderPanel {
 public:
  static engine::ObjectTemplate Template();
};

}  // namespace app
