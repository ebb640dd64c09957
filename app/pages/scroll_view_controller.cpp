/*
 * Switches list items on and off as the content scrolls. The first enabling finds the scroll view
 * and content if they weren't set, then subscribes UpdateVisibility to scroll changes. Each pass
 * announces the range, then compares each item's distance from the content's pivot with it.
 */
#include "app/pages/scroll_view_controller.h"

#include <cmath>

#include "engine/ui/layout.h"

namespace app {

void ScrollViewController::OnEnable() {
  if (!scrollView) scrollView = GetComponent<engine::ScrollRect>();
  if (!ContentBlock && scrollView) ContentBlock = scrollView->content;
  // Enabling again must not subscribe twice; without a scroll view, a later enabling tries again.
  if (subscribed || !scrollView) return;
  subscribed = true;
  Subscribe(scrollView->onValueChanged, [this](engine::Vec2) { UpdateVisibility(); });
}

namespace {

float PivotY(const engine::GameObject& object, float pivotY) {
  const engine::Rect r = engine::Layout::CanvasRectOf(object);
  return r.y + r.height * pivotY;
}

float PivotY(const engine::GameObject& object) { return PivotY(object, object.rect ? object.rect->pivot.y : 0.5f); }

}  // namespace

void ScrollViewController::UpdateVisibility() {
  if (!ContentBlock || !ContentBlock->rect) return;
  const float c = ContentBlock->rect->AnchoredPosition().y;
  // Comes before the loop so that items a handler adds are culled in this same pass.
  onCulling.Invoke(c - ShownAbove, c + ShownBelow);
  // Items may sit in a container further down the content: their place is measured in the
  // scrolled content itself, not in whatever holds them.
  const float contentPivot = PivotY(*ContentBlock);
  for (auto* item : itemsList) {
    if (!item || item->Children().size() != 1) return;
    const float y = std::abs(PivotY(*item) - contentPivot);
    // At scroll position 300, items between -200 and 1300 are active, both ends excluded.
    item->Children().front()->SetActive(c - ShownAbove < y && y < c + ShownBelow);
  }
}

float ScrollViewController::PlaceOf(const engine::GameObject& object, float pivotY) const {
  if (!ContentBlock) return 0;
  return std::abs(PivotY(object, pivotY) - PivotY(*ContentBlock));
}

}  // namespace app
