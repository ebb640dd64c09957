#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The list of a listening's phrases, from which one is chosen to play.
class PlayPhrasesPanel : public FaderPanel {
 public:
  static engine::ObjectTemplate Template();
};

}  // namespace app
