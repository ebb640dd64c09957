#pragma once

namespace app {

// The reminders as the start sequence sees them: once the content is in
// place it asks for a scheduling pass. The reminders feature above answers;
// set while its manager lives.
class ReminderSchedule {
 public:
  static inline ReminderSchedule* Instance = nullptr;

  virtual void ScheduleAllNotifications() = 0;

 protected:
  ~ReminderSchedule() {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace app
