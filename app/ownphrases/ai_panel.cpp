#include "app/ownphrases/ai_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate AiPanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<AiPanel>("AiPanel", PanelFrame::Kind::Sheet,
                                      PanelFrame::Tr("ai_title", "Your affirmation assistant"));
  });
}

}  // namespace app
