/*
 * Puts a check of the pager in front of the base view's drag and wheel handling; without a pager
 * it behaves as a plain scroll view. OnBeginDrag notes in routeToParent whether the drag was
 * handed on, and OnEndDrag reads it.
 */
#include "app/ui/scroll_view_ex.h"

#include "app/ui/paged_scroll_view.h"

namespace app {

void ScrollViewEx::Awake() {
  if (!pager) pager = GetComponent<PagedScrollView>();
}

bool ScrollViewEx::Locked() const { return pager && pager->LockedManualPageChange; }

void ScrollViewEx::OnBeginDrag(engine::PointerEventData& data) {
  if (Locked()) return;
  if (pager) pager->SetIsDragging(true);
  ScrollRect::OnBeginDrag(data);
  routeToParent = RoutesDragToParent();
}

void ScrollViewEx::OnDrag(engine::PointerEventData& data) {
  if (Locked()) return;
  ScrollRect::OnDrag(data);
}

void ScrollViewEx::OnEndDrag(engine::PointerEventData& data) {
  if (Locked()) return;
  // Copied first, because the flag is reset here for the next drag.
  const bool handedOn = routeToParent;
  routeToParent = false;
  ScrollRect::OnEndDrag(data);
  if (!handedOn && pager) pager->SetIsDragging(false);
}

// A free wheel would leave the content between two pages.
void ScrollViewEx::OnScroll(engine::PointerEventData& data) {
  if (!pager) ScrollRect::OnScroll(data);
}

}  // namespace app
