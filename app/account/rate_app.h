#pragma once

#include "engine/core/component.h"

namespace app {

// Rating the application through the platform.
class RateApp : public engine::Component {
 public:
  // The platform's own rating request, where the platform has one.
  static void RateNative();
};

}  // namespace app
