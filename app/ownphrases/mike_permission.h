#pragma once

#include "engine/core/component.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"

namespace app {

// The permission request panel's button: asks the phone for the microphone,
// and tells the screens when the user has allowed it.
class MikePermission : public engine::Component {
 public:
  static inline engine::Event<> OnPermissionGranted;

  engine::Button* button = nullptr;  // found at creation

 protected:
  void Awake() override;

 private:
  engine::Subscription answered;
};

}  // namespace app
