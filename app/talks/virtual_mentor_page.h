#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The virtual mentor page of the main menu.
class VirtualMentorPage : public FaderPanel {
 public:
  static engine::ObjectTemplate Template();

 protected:
  // The bottom menu lights the entry of the page that starts.
  void Start() override;
};

}  // namespace app
