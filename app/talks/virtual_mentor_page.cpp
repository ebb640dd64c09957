#include "app/pages/virtual_mentor_page.h"

#include "app/ui/app_menu.h"
#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate VirtualMentorPage::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<VirtualMentorPage>("VirtualMentorPage", PanelFrame::Kind::Page,
                                                PanelFrame::Tr("mentor_page", "Mentor"));
  });
}

void VirtualMentorPage::Start() { AppMenu::onPageChange.Invoke(AppMenuItem::Mentor); }

}  // namespace app
