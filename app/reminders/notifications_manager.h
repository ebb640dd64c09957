#pragma once

#include "app/reminders/intent_data.h"
#include "app/startup/reminder_schedule.h"
#include "engine/core/component.h"
#include "engine/core/single_instance.h"
#include "engine/core/static_event.h"

namespace app {

// Entry point of the local reminders; created in the start scene and kept
// across scenes. The scheduling pass itself (texts, slots, channels) comes
// with the reminders feature; until then a pass only counts itself, so the
// start sequence can be checked for when it schedules.
class NotificationsManager : public engine::Component,
                             public engine::SingleInstance<NotificationsManager>,
                             public ReminderSchedule {
 public:
  using engine::SingleInstance<NotificationsManager>::Instance;
  // Raised with what a tapped reminder carried; the panel manager offers to share it.
  static inline engine::Event<IntentData> OnIntentDataExist;

  void ScheduleAllNotifications() override { ++schedulingPasses; }
  int schedulingPasses = 0;

 protected:
  void Awake() override {
    if (ClaimInstance(true)) ReminderSchedule::Instance = this;
  }
};

}  // namespace app
