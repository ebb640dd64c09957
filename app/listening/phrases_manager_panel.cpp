#include "app/listening/phrases_manager_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

void PhrasesManagerPanel::InitPanel(const Category& category) { currentCategory = category; }

engine::ObjectTemplate PhrasesManagerPanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<PhrasesManagerPanel>("PhrasesManagerPanel", PanelFrame::Kind::Sheet,
                                                  PanelFrame::Tr("phrases_manager", "Phrase list"));
  });
}

}  // namespace app
