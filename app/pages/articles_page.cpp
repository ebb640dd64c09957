#include "app/pages/articles_page.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate ArticlesPage::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<ArticlesPage>("ArticlesPage", PanelFrame::Kind::Page,
                                           PanelFrame::Tr("articles", "Articles"));
  });
}

}  // namespace app
