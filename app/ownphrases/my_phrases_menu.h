#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"

namespace app {

// The own-phrases page's buttons: listen, add (the add panel), tutorial, and
// the placeholder's add-category and add-phrase buttons.
class MyPhrasesMenu : public engine::Component {
 public:
  static inline engine::Event<> OnStartListeningButtonClick;
  static inline engine::Event<> OnOpenEditCategoryPanelButtonClick;
  static inline engine::Event<> OnOpenEditPanelButtonClick;

  engine::Button* StartListeningButton = nullptr;
  engine::Button* TutorialButton = nullptr;
  engine::Button* AddPanelButton = nullptr;
  std::vector<engine::Button*> AddCategoryButtons;
  std::vector<engine::Button*> AddPhraseButtons;

 protected:
  void Start() override;
};

}  // namespace app
