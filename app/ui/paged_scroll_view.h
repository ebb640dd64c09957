#pragma once

#include "engine/core/component.h"
#include "engine/core/static_event.h"
#include "engine/ui/scroll_rect.h"

namespace app {

// Turns the scroll view on its object into a pager: the children of the
// content are pages of the viewport's size, side by side along the view's
// direction (horizontal when it scrolls horizontally, vertical otherwise); a
// swipe moves to the neighbouring page and the content then glides to it.
// The content is expected stretched over the viewport, pivot at its top-left
// corner, so that a page's position is the content's anchored position.
// Only the current page and its neighbours keep their content (a page's
// first child) active.
class PagedScrollView : public engine::Component {
 public:
  // When set, only code changes the page.
  bool LockedManualPageChange = false;
  // A drag of at most this many milliseconds is a swipe that turns the page.
  float Threshold = 300;
  // A drag over this share of the viewport, in percent, turns the page.
  float MinimalDistancePercent = 30;
  // Seconds of the glide to a page.
  float AnimationSpeed = 0.3f;
  engine::Event<int> OnPageChange;
  int RunTimePageIndex = 0;

  bool isDragging = false;
  float draggingTime = 0;
  float startPositionLeft = 0;
  float startPositionTop = 0;
  float horizontalPositionDelta = 0;
  float verticalPositionDelta = 0;
  int currentPagesCount = 0;

  // Callers pass valid pages; past the last one no page content is active.
  void GoToPage(int pageIndex);
  // Puts the content at the page at once.
  void GoToPageForce(int pageIndex);
  int CurrentPage() const { return RunTimePageIndex; }
  int PagesCount() const;
  // The extended scroll view's drag, begun (true) and ended (false).
  void SetIsDragging(bool state);
  // Lays the pages out over the viewport and puts the content at the current page.
  void UpdateSize();

  // The content's anchored position that shows the page.
  engine::Vec2 PagePosition(int pageIndex) const;
  bool Horizontal() const;
  // The glide's easing over its progress t, clamped to [0, 1]: 3t² − 2t³.
  static float Ease(float t);
  engine::ScrollRect* scrollRect() const { return scroll; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  // It times a drag and follows a change of size, which shows on the screen.
  bool AtRest() const override { return !isDragging; }

 private:
  engine::GameObject* Content() const;
  engine::Vec2 ViewSize() const;
  engine::Vec2 ContentPosition() const;
  void UpdateVisibility();
  void UpdateDeltas();
  void RaisePageChange(int pageIndex);
  // Whether the drag that just ended was long or fast enough to turn the page.
  bool TurnsPage() const;
  // The page in the drag's direction, kept within the pages.
  int NeighbourPage() const;
  void StopGlide();
  void GlideTo(engine::Vec2 endPosition);
  engine::Routine AnimateContentTo(engine::Vec2 endPosition);

  engine::ScrollRect* scroll = nullptr;
  engine::RoutineRef glide;
  engine::Vec2 laidOutSize;
};

}  // namespace app
