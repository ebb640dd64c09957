#include "app/pages/scroll_view_controller.h"

#include <cmath>

namespace app {

void ScrollViewController::OnEnable() {
  if (!scrollView) scrollView = GetComponent<engine::ScrollRect>();
  if (!ContentBlock && scrollView) ContentBlock = scrollView->content;
  if (subscribed_ || !scrollView) return;
  subscribed_ = true;
  Subscribe(scrollView->onValueChanged, [this](engine::Vec2) { UpdateVisibility(); });
}

void ScrollViewController::UpdateVisibility() {
  if (!ContentBlock || !ContentBlock->rect) return;
  const float c = ContentBlock->rect->AnchoredPosition().y;
  for (auto* item : itemsList) {
    if (!item || item->Children().size() != 1) return;
    const float y = item->rect ? std::abs(item->rect->AnchoredPosition().y) : 0;
    item->Children().front()->SetActive(c - ShownAbove < y && y < c + ShownBelow);
  }
}

}  // namespace app
