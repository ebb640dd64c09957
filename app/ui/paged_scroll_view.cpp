/*
 * Lays the content's children out as viewport-sized pages and moves the content so that the chosen
 * one fills the view, at once or by a glide run as a routine. A drag is measured from the
 * content's position at its start and judged by distance and duration at its end. RunTimePageIndex
 * is the state the rest follows: it is set before listeners are told, before pages are shown or
 * hidden and before the content moves. A change of page count or view size repeats the layout at
 * the same page.
 */
#include "app/ui/paged_scroll_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace app {
namespace {

// Two overloads, so that the component along the scroll direction can be assigned through a
// mutable vector and only read from a const one.
float& Along(engine::Vec2& v, bool horizontal) { return horizontal ? v.x : v.y; }
float Along(const engine::Vec2& v, bool horizontal) { return horizontal ? v.x : v.y; }

// Frame times are sums of frame steps; their rounding must not cost a glide an extra frame.
constexpr float TimeTolerance = 1e-5f;

}  // namespace

float PagedScrollView::Ease(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

void PagedScrollView::Awake() {
  scroll = GetComponent<engine::ScrollRect>();
  if (!scroll) {
    engine::Log::Error("The pager '" + gameObject()->Name() + "' has no scroll view on its object");
    return;
  }
  // Movement outside a drag leaves the deltas as they were.
  Subscribe(scroll->onValueChanged, [this](engine::Vec2) {
    if (isDragging) UpdateDeltas();
  });
}

void PagedScrollView::OnEnable() { UpdateSize(); }

void PagedScrollView::Start() { UpdateVisibility(); }

void PagedScrollView::Update() {
  if (isDragging) draggingTime += static_cast<float>(engine::Time::deltaTime());
  const int pages = PagesCount();
  if (pages == 0) return;
  // UpdateSize stores both values compared here, so the layout runs once per change rather than in
  // each frame.
  if (pages != currentPagesCount || ViewSize() != laidOutSize) UpdateSize();
}

engine::GameObject* PagedScrollView::Content() const { return scroll ? scroll->content : nullptr; }

int PagedScrollView::PagesCount() const {
  const auto* content = Content();
  return content ? static_cast<int>(content->Children().size()) : 0;
}

bool PagedScrollView::Horizontal() const { return scroll && scroll->horizontal; }

engine::Vec2 PagedScrollView::ViewSize() const {
  if (!scroll) return {};
  const engine::Rect view = scroll->ViewBounds();
  return {view.width, view.height};
}

engine::Vec2 PagedScrollView::ContentPosition() const {
  const auto* content = Content();
  return content && content->rect ? content->rect->AnchoredPosition() : engine::Vec2{};
}

// Moving the content left or up brings later pages in, hence the opposite signs: with a 400 by 800
// view, page 2 is at x = -800 horizontally or y = 1600 vertically.
engine::Vec2 PagedScrollView::PagePosition(int pageIndex) const {
  const engine::Vec2 size = ViewSize();
  const float index = static_cast<float>(pageIndex);
  return Horizontal() ? engine::Vec2{-size.x * index, 0} : engine::Vec2{0, size.y * index};
}

void PagedScrollView::UpdateSize() {
  auto* content = Content();
  const int pages = PagesCount();
  if (!content || pages == 0) return;
  const bool horizontal = Horizontal();
  const engine::Vec2 size = ViewSize();
  for (int i = 0; i < pages; ++i) {
    engine::RectTransform page;
    page.anchorMin = page.anchorMax = page.pivot = {0, 1};
    page.SetSize(size);
    const float index = static_cast<float>(i);
    page.SetAnchoredPosition(horizontal ? engine::Vec2{size.x * index, 0} : engine::Vec2{0, -size.y * index});
    content->Children()[i]->rect = page;
  }
  if (!content->rect) content->rect = engine::RectTransform::Stretch();
  engine::RectTransform& r = *content->rect;
  // A stretched content is already one page long, so only the pages after the first are added:
  // three pages of 400 need 800 extra. Adding offsetMin keeps that length right when the content
  // is already displaced.
  const float extra = Along(size, horizontal) * static_cast<float>(pages - 1);
  Along(r.offsetMax, horizontal) = extra + Along(r.offsetMin, horizontal);
  currentPagesCount = pages;
  laidOutSize = size;
  // The new size gives the current page another position; this also ends a running glide and
  // announces the page again.
  GoToPageForce(RunTimePageIndex);
}

void PagedScrollView::UpdateVisibility() {
  const auto* content = Content();
  if (!content) return;
  const int pages = PagesCount();
  for (int i = 0; i < pages; ++i) {
    const auto& page = content->Children()[i];
    if (page->Children().empty()) continue;
    // Only the page's first child is switched; the page object stays as it is. At index 2 of five
    // pages, the children of pages 1, 2 and 3 are active.
    page->Children().front()->SetActive(std::abs(i - RunTimePageIndex) <= 1);
  }
}

void PagedScrollView::RaisePageChange(int pageIndex) { OnPageChange.Invoke(pageIndex); }

void PagedScrollView::GoToPage(int pageIndex) {
  RunTimePageIndex = pageIndex;
  UpdateVisibility();
  RaisePageChange(pageIndex);
  // The old glide must end first, or two routines would write the content's position in the same
  // frames.
  StopGlide();
  GlideTo(PagePosition(pageIndex));
}

void PagedScrollView::GoToPageForce(int pageIndex) {
  RunTimePageIndex = pageIndex;
  RaisePageChange(pageIndex);
  // A glide left running would overwrite the position set below in its next step.
  StopGlide();
  if (auto* content = Content(); content && content->rect) content->rect->SetAnchoredPosition(PagePosition(pageIndex));
  UpdateVisibility();
}

void PagedScrollView::SetIsDragging(bool state) {
  if (state) {
    isDragging = true;
    const engine::Vec2 start = ContentPosition();
    startPositionLeft = start.x;
    startPositionTop = start.y;
    horizontalPositionDelta = 0;
    verticalPositionDelta = 0;
    return;
  }
  isDragging = false;
  StopGlide();
  // The last movement of the drag is reported by the view only after its end.
  UpdateDeltas();
  if (PagesCount() > 0) {
    if (TurnsPage()) {
      // At the first or last page the neighbour can be the current page, which is then announced
      // again and glided back to.
      RunTimePageIndex = NeighbourPage();
      RaisePageChange(RunTimePageIndex);
    }
    UpdateVisibility();
    GlideTo(PagePosition(RunTimePageIndex));
  }
  // Cleared only after TurnsPage has read it, so the next drag counts from zero.
  draggingTime = 0;
}

// Either test is enough. With the default 30 percent on a 400-wide view, a drag of 120 gives 12000
// on both sides and turns the page; one of 119 turns it only when it ended within the Threshold.
bool PagedScrollView::TurnsPage() const {
  const bool horizontal = Horizontal();
  const float moved = std::abs(horizontal ? horizontalPositionDelta : verticalPositionDelta);
  // In percent on both sides, so that a drag of exactly the share counts.
  const bool farEnough = moved * 100 >= MinimalDistancePercent * Along(ViewSize(), horizontal);
  const bool fast = draggingTime * 1000 <= Threshold + TimeTolerance * 1000;
  return farEnough || fast;
}

int PagedScrollView::NeighbourPage() const {
  // Content moved left (horizontally) or up (vertically) shows the next page.
  const bool next = Horizontal() ? horizontalPositionDelta > 0 : verticalPositionDelta < 0;
  return next ? std::min(RunTimePageIndex + 1, PagesCount() - 1) : std::max(RunTimePageIndex - 1, 0);
}

// Start minus current: content dragged from x = -400 to -520 gives 120, which NeighbourPage reads
// as next. Vertically, content moved up from 0 to 100 gives -100, also next.
void PagedScrollView::UpdateDeltas() {
  if (!scroll) return;
  const engine::Vec2 current = ContentPosition();
  if (scroll->horizontal) horizontalPositionDelta = startPositionLeft - current.x;
  if (scroll->vertical) verticalPositionDelta = startPositionTop - current.y;
}

void PagedScrollView::StopGlide() {
  if (glide) StopRoutine(glide);
  glide = {};
}

void PagedScrollView::GlideTo(engine::Vec2 endPosition) {
  auto* content = Content();
  if (!content || !content->rect) return;
  // The view's own fling would carry the content past the page.
  if (scroll) scroll->StopMovement();
  // No frame steps a glide of an inactive pager: the content goes there at once.
  if (!gameObject()->IsLive() || !gameObject()->ActiveInHierarchy()) {
    content->rect->SetAnchoredPosition(endPosition);
    return;
  }
  glide = StartRoutine(AnimateContentTo(endPosition));
}

engine::Routine PagedScrollView::AnimateContentTo(engine::Vec2 endPosition) {
  const bool horizontal = Horizontal();
  const float start = Along(ContentPosition(), horizontal);
  const float end = Along(endPosition, horizontal);
  float t = 0;
  while (true) {
    auto* content = Content();
    if (!content || !content->rect) co_return;
    // A duration of zero or less finishes in the first step instead of dividing by it.
    t = AnimationSpeed > 0 ? t + static_cast<float>(engine::Time::deltaTime()) / AnimationSpeed : 1;
    if (t > 1 - TimeTolerance) t = 1;
    // The other axis takes its end value at once; only the scroll direction is eased. Halfway
    // through a glide from 0 to -400, Ease gives 0.5 and the content is at -200; at a quarter it
    // gives 0.15625, so -62.5.
    engine::Vec2 position = endPosition;
    Along(position, horizontal) = start + (end - start) * Ease(t);
    content->rect->SetAnchoredPosition(position);
    if (t >= 1) break;
    co_await engine::NextFrame();
  }
  glide = {};
}

}  // namespace app
