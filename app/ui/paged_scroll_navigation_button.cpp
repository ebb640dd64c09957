#include "app/ui/paged_scroll_navigation_button.h"

#include "app/ui/paged_scroll_view.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"

namespace app {
namespace {

engine::GameObject* Ancestor(engine::GameObject* object, int levels) {
  for (int i = 0; i < levels && object; ++i) object = object->Parent();
  return object;
}

}  // namespace

void PagedScrollNavigationButton::Start() {
  if (!image) image = GetComponent<engine::Image>();
  ButtonPageIndex = gameObject()->SiblingIndex();
  if (!ParentBlock) ParentBlock = Ancestor(gameObject(), 1);
  if (!ViewportBlock) ViewportBlock = Ancestor(gameObject(), 2);
  if (!ScrollView) {
    if (auto* holder = Ancestor(gameObject(), 4)) ScrollView = holder->GetComponent<PagedScrollView>();
  }
  if (!ScrollView) {
    engine::Log::Error("The tab '" + gameObject()->Name() + "' finds no pager four levels up");
    return;
  }
  Subscribe(ScrollView->OnPageChange, [this](int pageIndex) { HandlePageChange(pageIndex); });
  if (auto* button = GetComponent<engine::Button>()) {
    button->AddListener([this] {
      if (ScrollView) ScrollView->GoToPage(ButtonPageIndex);
    });
  }
  // The pager announced its first page while laying out, before the tabs listened.
  HandlePageChange(ScrollView->CurrentPage());
}

float PagedScrollNavigationButton::StripTarget() const {
  if (!ParentBlock || !ViewportBlock) return 0;
  const engine::Rect strip = engine::Layout::CanvasRectOf(*ParentBlock);
  const engine::Rect tab = engine::Layout::CanvasRectOf(*gameObject());
  const float a = strip.width;
  const float b = tab.width;
  // The tab's left edge, measured from the strip's start.
  const float l = tab.x - strip.x;
  const float c = engine::Layout::CanvasRectOf(*ViewportBlock).width;
  const float d = (c - b) / 2;
  if (a - (l + b) <= d) return a - c;
  return l >= d ? l - d : 0;
}

void PagedScrollNavigationButton::HandlePageChange(int pageIndex) {
  if (image) image->color = OtherColor;
  // The tab of the newer page takes the strip over.
  if (glide) StopRoutine(glide);
  glide = {};
  if (pageIndex != ButtonPageIndex || !gameObject()->ActiveInHierarchy()) return;
  if (image) image->color = CurrentColor;
  if (ParentBlock && ParentBlock->rect && gameObject()->IsLive()) glide = StartRoutine(GlideStripTo(-StripTarget()));
}

engine::Routine PagedScrollNavigationButton::GlideStripTo(float endX) {
  const float start = ParentBlock->rect->AnchoredPosition().x;
  float t = 0;
  while (true) {
    t += static_cast<float>(engine::Time::deltaTime()) / StripGlideSeconds;
    // Frame times are sums of frame steps; their rounding must not cost the glide an extra frame.
    if (t > 1 - 1e-5f) t = 1;
    ParentBlock->rect->SetAnchoredPosition({start + (endX - start) * PagedScrollView::Ease(t), 0});
    if (t >= 1) break;
    co_await engine::NextFrame();
  }
  glide = {};
}

}  // namespace app
