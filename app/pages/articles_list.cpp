/*
 * Replaces whatever the list object holds with article previews when it starts, stacks them
 * downward by the height each brings from its template, and finally sizes the list to the stack.
 */
#include "app/pages/articles_list.h"

#include <algorithm>

#include "app/content/data_service.h"
#include "app/pages/article_preview.h"

namespace app {

void ArticlesList::Start() {
  engine::GameObject* list = gameObject();
  for (const auto& child : list->Children()) engine::GameObject::Destroy(child.get());
  auto* registry = DataService::Instance;
  if (!registry || !articlePreview) return;
  const auto& articles = registry->articles();
  // The size is compared as a signed number, so a negative previewCount is not taken for a huge
  // one; it ends up as 0 previews.
  const std::size_t count = showAll || previewCount >= static_cast<int>(articles.size())
                                ? articles.size()
                                : static_cast<std::size_t>(std::max(previewCount, 0));
  float top = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto* preview = articlePreview.Instantiate<ArticlePreview>(list);
    // Named by the article, so the driver and the tests can pick one.
    preview->gameObject()->SetName("ArticlePreview-" + std::to_string(articles[i].id));
    preview->SetData(articles[i]);
    auto& rect = *preview->gameObject()->rect;
    const float height = rect.SizeDelta().y;
    // With previews 100 high, the first spans -100 to 0 below the top edge and the second -212 to
    // -112.
    rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - height}, {0, -top}};
    top += height + Spacing;
  }
  // The gap after the last preview is taken off; with no previews the clamp gives 0 instead of
  // -12.
  if (list->rect) list->rect->SetSize({list->rect->SizeDelta().x, std::max(top - Spacing, 0.0f)});
}

}  // namespace app
