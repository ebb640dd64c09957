#include "app/pages/articles_page.h"

#include "app/ui/app_menu.h"
#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate ArticlesPage::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<ArticlesPage>("ArticlesPage", PanelFrame::Kind::Page,
                                           PanelFrame::Tr("articles", "Articles"));
  });
}

void ArticlesPage::Start() { AppMenu::onPageChange.Invoke(AppMenuItem::Articles); }

}  // namespace app
