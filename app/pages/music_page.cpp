#include "app/pages/music_page.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate MusicPage::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<MusicPage>("MusicPage", PanelFrame::Kind::Page, PanelFrame::Tr("music", "Music"));
  });
}

}  // namespace app
