#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/button.h"

namespace app {

// A link block whose button opens the application's web site in the system browser.
class OnlineTherapySplash : public engine::Component {
 public:
  engine::Button* button = nullptr;
  std::string webSiteUrl;

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace app
