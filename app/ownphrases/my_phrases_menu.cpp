#include "app/ownphrases/my_phrases_menu.h"

#include "app/ownphrases/my_phrases_add_panel.h"
#include "app/ownphrases/my_phrases_panels.h"
#include "app/ui/fader_panel.h"

namespace app {
namespace {

void Raise(engine::Event<>& event) {
  if (!event.Empty()) event.Invoke();
}

}  // namespace

void MyPhrasesMenu::Start() {
  if (StartListeningButton) StartListeningButton->AddListener([] { Raise(OnStartListeningButtonClick); });
  for (auto* button : AddCategoryButtons) {
    if (button) button->AddListener([] { Raise(OnOpenEditCategoryPanelButtonClick); });
  }
  for (auto* button : AddPhraseButtons) {
    if (button) button->AddListener([] { Raise(OnOpenEditPanelButtonClick); });
  }
  if (TutorialButton) {
    TutorialButton->AddListener([] {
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
