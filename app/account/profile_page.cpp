#include "app/account/profile_page.h"

#include "app/ui/app_menu.h"
#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate ProfilePage::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<ProfilePage>("ProfilePage", PanelFrame::Kind::Page, PanelFrame::Tr("profile", "Profile"));
  });
}

void ProfilePage::Start() { AppMenu::onPageChange.Invoke(AppMenuItem::Profile); }

}  // namespace app
