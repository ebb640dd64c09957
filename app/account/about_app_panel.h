#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// What the application is, its version, and its terms and privacy pages (a TermsController).
class AboutAppPanel : public FaderPanel {
 public:
  static engine::ObjectTemplate Template();
};

}  // namespace app
