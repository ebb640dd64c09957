#include "app/listening/phrases_tutorial.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate PhrasesTutorial::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<PhrasesTutorial>(
        "PhrasesTutorial", PanelFrame::Kind::Dialog,
        PanelFrame::Tr("how_to_write_affirmations_header", "How to write affirmations"));
  });
}

}  // namespace app
