#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The one-time tutorial of a listening of own phrases.
class GamePlayMyPhrasesTutorial : public FaderPanel {
 public:
  // Shows the tutorial when it was never shown, else removes this panel; either way it counts as shown.
  void ShowTutorialPage();

  static engine::ObjectTemplate Template();
};

}  // namespace app
