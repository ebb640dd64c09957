/*
 * Connects the menu's buttons to their actions. Listening and the two edit panels are only
 * announced through static events, while the tutorial and the add panel are created and shown
 * directly.
 */
#include "app/ownphrases/my_phrases_menu.h"

#include "app/ownphrases/my_phrases_add_panel.h"
#include "app/ownphrases/my_phrases_panels.h"
#include "app/ui/fader_panel.h"

namespace app {

void MyPhrasesMenu::Start() {
  if (StartListeningButton) StartListeningButton->AddListener([] { OnStartListeningButtonClick.Invoke(); });
  // Several buttons may share one action, and empty entries in the list are skipped.
  for (auto* button : AddCategoryButtons) {
    if (button) button->AddListener([] { OnOpenEditCategoryPanelButtonClick.Invoke(); });
  }
  for (auto* button : AddPhraseButtons) {
    if (button) button->AddListener([] { OnOpenEditPanelButtonClick.Invoke(); });
  }
  if (TutorialButton) {
    TutorialButton->AddListener([] {
      // Looked up at each press, so the panels object need not exist when the menu starts.
      if (auto* panels = MyPhrasesPanels::Instance) {
        if (auto* tutorial = panels->CreateMyPhrasesTutorial()) tutorial->Show();
      }
    });
  }
  if (AddPanelButton) {
    AddPanelButton->AddListener([] {
      if (auto* panels = MyPhrasesPanels::Instance) {
        if (auto* add = panels->CreateMyPhrasesAddPanel()) add->Show();
      }
    });
  }
}

}  // namespace app
