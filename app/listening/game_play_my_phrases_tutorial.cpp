#include "app/listening/game_play_my_phrases_tutorial.h"

#include "app/state/prefs_service.h"
#include "app/ui/panel_frame.h"

namespace app {

void GamePlayMyPhrasesTutorial::ShowTutorialPage() {
  if (!PrefsService::MyPhrasesTutorialShowState.IsAvailable()) {
    Show();
  } else {
    engine::GameObject::Destroy(gameObject());
  }
  PrefsService::MyPhrasesTutorialShowState.Set(1);
}

engine::ObjectTemplate GamePlayMyPhrasesTutorial::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<GamePlayMyPhrasesTutorial>("GamePlayMyPhrasesTutorial", PanelFrame::Kind::Dialog,
                                                        PanelFrame::Tr("how_to_use", "How to use"));
  });
}

}  // namespace app
