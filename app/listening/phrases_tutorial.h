#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// How to write good phrases, opened from the own-phrase editor.
class PhrasesTutorial : public FaderPanel {
 public:
  static engine::ObjectTemplate Template();
};

}  // namespace app
