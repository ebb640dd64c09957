#include "app/listening/remind_phrase_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate RemindPhrasePanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<RemindPhrasePanel>("RemindPhrasePanel", PanelFrame::Kind::Dialog,
                                                PanelFrame::Tr("remind_phrase", "Remind me of this phrase"));
  });
}

}  // namespace app
