#pragma once

#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/content/content_records.h"
#include "app/reminders/device_notifications.h"
#include "app/reminders/intent_data.h"
#include "app/startup/reminder_schedule.h"
#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/single_instance.h"
#include "engine/core/static_event.h"
#include "engine/core/task.h"

namespace app {

// Entry point of the local reminders; created in the start scene and kept
// across scenes. The platform work goes to the phone's shape of
// DeviceNotifications (the Android one on a desktop too).
class NotificationsManager : public engine::Component,
                             public engine::SingleInstance<NotificationsManager>,
                             public ReminderSchedule {
 public:
  using engine::SingleInstance<NotificationsManager>::Instance;

  static constexpr const char* ReminderChannel = "reminderChannel";
  static constexpr const char* RegularChannel = "regularChannel";
  static constexpr const char* MorningChannel = "morningChannel";
  static constexpr const char* DayChannel = "dayChannel";
  static constexpr const char* EveningChannel = "eveningChannel";

  // Raised with what a tapped reminder carried; the panel manager offers to share it.
  static inline engine::Event<IntentData> OnIntentDataExist;

  std::unique_ptr<DeviceNotifications> Android;
  std::unique_ptr<DeviceNotifications> Ios;

  // Every reminder of the settings, with texts of the current language.
  void ScheduleAllNotifications() override;
  // A reminder of the phrase `hours` hours from now; the same phrase keeps one id.
  void SchedulePhraseNotification(const std::string& phrase, int hours);
  // Asks the system for permission to notify; true when granted.
  engine::Task<bool> RequestNativePermission();
  // Raises OnIntentDataExist for the notification that opened the application, unless a come-back reminder.
  void CheckLastNotification();

  // A random content text for the slot code; none when the content has none.
  std::optional<Notification> GetRandomNotificationDataByCode(const std::string& code);
  // The local date of now plus `daysAdded` days, at Hours:Minutes:00.
  static engine::WallClock::TimePoint GetFireTime(int daysAdded, int Hours, int Minutes);
  // The IntentData text of a content notification: its text as title, its title as data.
  static std::string ConvertToIntentData(const Notification& notification);
  // The phrase reminder's id: UTF-16 length + the first five decimal digits of its MD5 + 10000.
  static int PhraseNotificationId(const std::string& phrase);

  // How many passes ran in this process.
  int schedulingPasses = 0;

 protected:
  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

 private:
  DeviceNotifications& Device();
  std::mt19937 random{std::random_device{}()};
};

}  // namespace app
