/*
 * Builds the articles screen as a template: a framed page with a short description above a
 * vertical scroll, whose content object carries the list that fills itself on start. When the page
 * itself starts, it reports to the menu which entry is now showing.
 */
#include "app/pages/articles_page.h"

#include "app/pages/article_modal.h"
#include "app/pages/article_preview.h"
#include "app/pages/articles_list.h"
#include "app/ui/app_menu.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {

engine::ObjectTemplate ArticlesPage::Template() {
  return engine::ObjectTemplate([] {
    auto root =
        PanelFrame::Build<ArticlesPage>("ArticlesPage", PanelFrame::Kind::Page, PanelFrame::Tr("articles", "Articles"));
    auto* content = PanelFrame::Content(*root);
    auto* about = PanelFrame::AddText(
        content, "Description",
        PanelFrame::Tr("articles_description", "Short reads about affirmations and how to get the most out of them."),
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -56}, {0, -4}}, theme::CaptionSize + 1, theme::TextSecondary);
    about->alignment = engine::TextAlignment::Left;
    about->raycastTarget = false;
    // The description ends 56 below the top, so the inset of 64 leaves 8 between it and the
    // scroll.
    auto* scroll = PanelFrame::AddVerticalScroll(content, "ScrollView",
                                                 {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, -64}}, "Articles");
    auto* list = scroll->content->AddComponent<ArticlesList>();
    // The list's Start builds nothing without this template, which in turn carries the reading
    // panel a tap opens.
    list->articlePreview = ArticlePreview::Template(ArticleModal::Template());
    list->showAll = true;
    return root;
  });
}

void ArticlesPage::Start() { AppMenu::onPageChange.Invoke(AppMenuItem::Articles); }

}  // namespace app
