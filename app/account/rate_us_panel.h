#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// Invites the user to rate the application.
class RateUsPanel : public FaderPanel {
 public:
  static engine::ObjectTemplate Template();
};

}  // namespace app
