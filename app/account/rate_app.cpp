#include "app/account/rate_app.h"

#include "engine/core/log.h"

namespace app {

void RateApp::RateNative() {
  // Phones show their rating dialog here; the desktop has none, so the request is only noted.
  engine::Log::Info("Native rating requested; this platform has no rating dialog");
}

}  // namespace app
