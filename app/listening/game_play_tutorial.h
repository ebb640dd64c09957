#pragma once

#include <vector>

#include "app/ui/fader.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/text.h"

namespace app {

// The one-time tutorial of the listening screen, offered after every move and shown only the first time.
// Its pages follow one another by the next button.
class GamePlayTutorial : public FaderPanel {
 public:
  std::vector<Fader*> pages;
  engine::Text* pagination = nullptr;
  int currentPage = 0;

  // Shows the tutorial when it was never shown, else removes this panel; either way it counts as shown.
  void ShowTutorialPage();
  void NextPage();

  static engine::ObjectTemplate Template();

 private:
  void SetPaginationText();
};

}  // namespace app
