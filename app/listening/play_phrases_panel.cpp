#include "app/listening/play_phrases_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate PlayPhrasesPanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<PlayPhrasesPanel>("PlayPhrasesPanel", PanelFrame::Kind::Sheet,
                                               PanelFrame::Tr("phrases", "Phrases"));
  });
}

}  // namespace app
