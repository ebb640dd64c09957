#include "app/listening/game_play_tutorial.h"

#include "app/state/prefs_service.h"
#include "app/ui/panel_frame.h"

namespace app {

void GamePlayTutorial::ShowTutorialPage() {
  if (!PrefsService::TutorialShowState.IsAvailable()) {
    Show();
  } else {
    engine::GameObject::Destroy(gameObject());
  }
  PrefsService::TutorialShowState.Set(1);
}

engine::ObjectTemplate GamePlayTutorial::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<GamePlayTutorial>("GamePlayTutorial", PanelFrame::Kind::Dialog,
                                               PanelFrame::Tr("how_to_use", "How to use"));
  });
}

}  // namespace app
