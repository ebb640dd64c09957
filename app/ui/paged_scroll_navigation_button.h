#pragma once

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/ui/image.h"

namespace app {

class PagedScrollView;

// A tab of a strip that chooses a pager's pages: a click goes to the page of
// its sibling index, and while that page is current the tab is lit and the
// strip glides so that the tab is in view. The tree it expects, from the
// pager down: pager / strip view / visible area / strip / tabs.
class PagedScrollNavigationButton : public engine::Component {
 public:
  static inline const engine::Color CurrentColor = engine::Color::Rgb(0, 102, 255);
  static inline const engine::Color OtherColor = engine::Color::Rgb(16, 29, 60);
  static constexpr float StripGlideSeconds = 0.4f;

  int ButtonPageIndex = 0;
  PagedScrollView* ScrollView = nullptr;
  engine::GameObject* ParentBlock = nullptr;
  engine::GameObject* ViewportBlock = nullptr;
  engine::Image* image = nullptr;

  // How far the strip's start lies left of the visible area's once this tab
  // is in view: centred, or the strip at its start or end where there is no room.
  float StripTarget() const;

 protected:
  void Start() override;

 private:
  void HandlePageChange(int pageIndex);
  engine::Routine GlideStripTo(float endX);

  engine::RoutineRef glide;
};

}  // namespace app
