#include "app/pages/music_page.h"

#include "app/ui/app_menu.h"
#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate MusicPage::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<MusicPage>("MusicPage", PanelFrame::Kind::Page, PanelFrame::Tr("music", "Music"));
  });
}

void MusicPage::Start() { AppMenu::onPageChange.Invoke(AppMenuItem::Music); }

}  // namespace app
