#include "app/pages/affirmations_page.h"

#include "app/ui/app_menu.h"
#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate AffirmationsPage::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<AffirmationsPage>("AffirmationsPage", PanelFrame::Kind::Page,
                                               PanelFrame::Tr("affirmations", "Affirmations"));
  });
}

void AffirmationsPage::Start() {
  if (!AppMenu::onPageChange.Empty()) AppMenu::onPageChange.Invoke(AppMenuItem::Affirmations);
}

}  // namespace app
