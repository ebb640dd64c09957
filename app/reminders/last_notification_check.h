#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/static_event.h"

namespace app {

// On the main scene: once it has started (its panel manager listening), asks
// the reminders whether a notification opened the application, and again
// whenever the user opens one while it runs.
class LastNotificationCheck : public engine::Component {
 public:
 protected:
  void Awake() override;

 private:
  engine::Routine CheckAfterStart();
  engine::Subscription opened_;
};

}  // namespace app
