/*
 * Colours one dot of a pager's row by comparing its own sibling index with the page the pager
 * announces.
 */
#include "app/ui/paged_scroll_bullet.h"

#include "app/ui/paged_scroll_view.h"
#include "engine/core/log.h"

namespace app {

void PagedScrollBullet::Start() {
  if (!image) image = GetComponent<engine::Image>();
  dotPageIndex = gameObject()->SiblingIndex();
  if (!scrollView) {
    const auto* row = gameObject()->Parent();
    if (const auto* holder = row ? row->Parent() : nullptr) scrollView = holder->GetComponent<PagedScrollView>();
  }
  if (!scrollView) {
    engine::Log::Error("The page dot '" + gameObject()->Name() + "' finds no pager above its row");
    return;
  }
  Subscribe(scrollView->OnPageChange, [this](int pageIndex) { HandlePageChange(pageIndex); });
  // The pager may have announced its page before this subscription, so the dot also takes the
  // current one directly.
  HandlePageChange(scrollView->CurrentPage());
}

void PagedScrollBullet::HandlePageChange(int pageIndex) {
  if (image) image->color = pageIndex == dotPageIndex ? CurrentColor : OtherColor;
}

}  // namespace app
