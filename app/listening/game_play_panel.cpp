#include "app/listening/game_play_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate GamePlayPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root =
        PanelFrame::Build<GamePlayPanel>("GamePlayPanel", PanelFrame::Kind::Dialog, PanelFrame::Tr("play", "Play"));
    // On the listening screen the back key leaves the listening rather than closing its controls.
    root->GetComponent<Fader>()->handleEscapeClick = false;
    return root;
  });
}

}  // namespace app
