#pragma once

#include "engine/ui/scroll_rect.h"

namespace app {

class PagedScrollView;

// The scroll view of a pager. While the pager is locked it ignores drags; a
// drag it scrolls itself starts and ends the pager's drag. A drag across its
// directions goes to the enclosing handlers until it ends; that one only
// starts the pager's drag, which stays open until a drag the view scrolls
// itself ends. The pages do not turn with the wheel: it goes on to the views
// around the pager (a list inside a page takes it before the pager sees it).
class ScrollViewEx : public engine::ScrollRect {
 public:
  // The drag in progress was handed to the enclosing handlers.
  bool routeToParent = false;
  // The pager on the same object; found when the view is created if not set.
  PagedScrollView* pager = nullptr;

  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  void OnScroll(engine::PointerEventData& data) override;

 protected:
  void Awake() override;

 private:
  bool Locked() const;
};

}  // namespace app
