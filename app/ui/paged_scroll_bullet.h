#pragma once

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/ui/image.h"

namespace app {

class PagedScrollView;

// A dot of a pager's dots row (whose parent holds the pager): lit while its
// page, the one of its sibling index, is the current page.
class PagedScrollBullet : public engine::Component {
 public:
  static inline const engine::Color CurrentColor = engine::Color::Rgb(0, 102, 255);
  static inline const engine::Color OtherColor = engine::Color::Rgb(255, 255, 255, 80);

  int dotPageIndex = 0;
  PagedScrollView* scrollView = nullptr;
  engine::Image* image = nullptr;

 protected:
  void Start() override;

 private:
  void HandlePageChange(int pageIndex);
};

}  // namespace app
