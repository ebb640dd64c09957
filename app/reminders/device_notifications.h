#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/state/app_user_settings.h"
#include "engine/core/clock.h"
#include "engine/core/task.h"
#include "platform/notification_schedule.h"

namespace app {

class NotificationsManager;

// One row of the scheduling pass: which texts fill it, under which id, on
// which channel, and its local fire time as days from today and a time of day.
struct NotificationSlot {
  std::string code;
  int id = 0;
  std::string channel;
  int daysAdded = 0;
  int hour = 0;
  int minute = 0;
};

// The phone's side of the reminders; the Android and iOS shapes below share
// the pass and the phrase reminder, and differ in how they ask for permission.
class DeviceNotifications {
 public:
  explicit DeviceNotifications(NotificationsManager& manager) : manager_(manager) {}
  virtual ~DeviceNotifications() = default;

  virtual void CheckLastNotification();
  virtual void ScheduleAllNotifications();
  virtual void SchedulePhraseNotification(const std::string& phrase, int hours);
  virtual engine::Task<bool> RequestPermission() = 0;

  // `time` split at ":", both parts read as decimal integers; throws engine::Error otherwise.
  static std::pair<int, int> getHourAndMinute(const std::string& time);
  // The nine rows of the pass for these settings, in their order. A time text
  // that cannot be read gives that row its default time, with an error logged.
  static std::vector<NotificationSlot> Slots(const NotificationSettings& settings);
  // The rule for one id by what the service knows of it: a time already past
  // cancels it, an unknown id is scheduled, a scheduled one updated, a
  // delivered one cancelled (a later pass schedules it again).
  static void ScheduleNotification(platform::ScheduledNotification notification, int id, const std::string& channelId,
                                   engine::WallClock::TimePoint FireTime);

 protected:
  NotificationsManager& manager_;
};

class AndroidNotifications : public DeviceNotifications {
 public:
  using DeviceNotifications::DeviceNotifications;
  // The system's question; granted registers the five channels.
  engine::Task<bool> RequestPermission() override;
  // A pass that finds notifications allowed registers the channels first: they may have been
  // allowed in the system's settings after a refusal, when no request was answered.
  void ScheduleAllNotifications() override;
  static void RegisterChannels();
};

class IosNotifications : public DeviceNotifications {
 public:
  using DeviceNotifications::DeviceNotifications;
  // iOS has no channels: the channel id is kept as the notification's thread.
  engine::Task<bool> RequestPermission() override;
};

}  // namespace app
