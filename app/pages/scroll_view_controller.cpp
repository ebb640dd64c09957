#include "app/pages/scroll_view_controller.h"

#include <cmath>

#include "engine/ui/layout.h"

namespace app {

void ScrollViewController::OnEnable() {
  if (!scrollView) scrollView = GetComponent<engine::ScrollRect>();
  if (!ContentBlock && scrollView) ContentBlock = scrollView->content;
  if (subscribed || !scrollView) return;
  subscribed = true;
  Subscribe(scrollView->onValueChanged, [this](engine::Vec2) { UpdateVisibility(); });
}

namespace {

float PivotY(const engine::GameObject& object) {
  const engine::Rect r = engine::Layout::CanvasRectOf(object);
  return r.y + r.height * (object.rect ? object.rect->pivot.y : 0.5f);
}

}  // namespace

void ScrollViewController::UpdateVisibility() {
  if (!ContentBlock || !ContentBlock->rect) return;
  const float c = ContentBlock->rect->AnchoredPosition().y;
  // Items may sit in a container further down the content: their place is measured in the
  // scrolled content itself, not in whatever holds them.
  const float contentPivot = PivotY(*ContentBlock);
  for (auto* item : itemsList) {
    if (!item || item->Children().size() != 1) return;
    const float y = std::abs(PivotY(*item) - contentPivot);
    item->Children().front()->SetActive(c - ShownAbove < y && y < c + ShownBelow);
  }
}

}  // namespace app
