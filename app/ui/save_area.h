#pragma once

#include "engine/core/component.h"

namespace app {

// Fits its rectangle into the display's safe area, once, at creation. The
// safe area is in screen pixels with the origin at the bottom left, as the
// anchors are.
class SaveArea : public engine::Component {
 public:
  // Keep the own bottom and left anchors; trim only the top and the right.
  bool DoNotTouchBottom = false;

 protected:
  void Awake() override;
};

}  // namespace app
