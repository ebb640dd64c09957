#include "app/listening/voice_selector.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate VoiceSelector::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<VoiceSelector>("VoiceSelector", PanelFrame::Kind::Dialog,
                                            PanelFrame::Tr("choose_voice", "Choose a voice"));
  });
}

}  // namespace app
