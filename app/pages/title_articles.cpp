/*
 * Builds the articles block that other pages embed and reports how tall it is. Create makes the
 * heading, the button and an articles list limited to a few previews, all under one root placed by
 * the caller's rectangle. Start connects the button to the overlay host, which opens the articles
 * page. The block's height follows the size of the list's rectangle, so it has to be asked for
 * again once that changes.
 */
#include "app/pages/title_articles.h"

#include "app/pages/article_modal.h"
#include "app/pages/article_preview.h"
#include "app/pages/articles_list.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {

void TitleArticles::Start() {
  if (!GoToPageButton) return;
  GoToPageButton->AddListener([] {
    // The host is looked up at each tap rather than kept, and a tap without one does nothing.
    if (auto* host = OverlayHost::Instance) host->ShowArticlesPage();
  });
}

float TitleArticles::Height() const {
  const auto& rect = list ? list->gameObject()->rect : std::nullopt;
  const float previews = rect ? rect->SizeDelta().y : 0;
  // An empty list takes the heading's space away too: previews 300 high give 340, none give 0 and
  // not 40.
  return previews > 0 ? HeadingHeight + previews : 0;
}

TitleArticles* TitleArticles::Create(engine::GameObject* parent, engine::RectTransform rect) {
  auto* root = parent->AddChild("TitleArticles");
  root->rect = rect;
  auto* block = root->AddComponent<TitleArticles>();
  auto* heading = PanelFrame::AddText(root, "Heading", PanelFrame::Tr("new_articles", "New articles"),
                                      {{0, 1}, {1, 1}, {0.5f, 1}, {0, -HeadingHeight + 4}, {-130, 0}}, theme::BodySize,
                                      theme::TextPrimary);
  heading->alignment = engine::TextAlignment::Left;
  heading->raycastTarget = false;
  block->GoToPageButton = PanelFrame::AddButton(root, "GoToPageButton", PanelFrame::Tr("read_all", "Read all"),
                                                {{1, 1}, {1, 1}, {1, 1}, {-124, -HeadingHeight + 4}, {0, -2}}, false);
  // As the other blocks of the main page: a small label on the button.
  if (auto* label = block->GoToPageButton->gameObject()->Find("Text")) {
    label->GetComponent<engine::Text>()->fontSize = theme::CaptionSize;
  }
  auto* previews = root->AddChild("Articles");
  // Both vertical offsets are equal, so the list starts with no height, directly under the
  // heading, and Height() reads 0 until it is sized.
  previews->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -HeadingHeight}, {0, -HeadingHeight}};
  block->list = previews->AddComponent<ArticlesList>();
  // The preview template is given the modal's template.
  block->list->articlePreview = ArticlePreview::Template(ArticleModal::Template());
  block->list->showAll = false;
  block->list->previewCount = PreviewCount;
  return block;
}

}  // namespace app
