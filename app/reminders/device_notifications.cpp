/*
 * Turns the user's reminder settings into notifications scheduled with the phone. A pass copies
 * the settings, builds a fixed table of rows, asks the notifications manager for a text and a fire
 * time for each row, and hands the result to one shared rule that schedules, updates or cancels by
 * id. Phrase reminders go through the same rule, with an id derived from the phrase. The Android
 * shape registers its channels once notifications are allowed, ahead of the pass; the iOS shape
 * runs the shared pass unchanged.
 */
#include "app/reminders/device_notifications.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <optional>

#include "app/reminders/native_plugin.h"
#include "app/reminders/notifications_manager.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/core/awaitables.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "platform/local_notifications.h"
#include "platform/permissions.h"

namespace app {
namespace {

using platform::LocalNotifications;
using platform::NotificationStatus;
using TimePoint = engine::WallClock::TimePoint;

// Days ahead for a row that is switched off. The row still goes through the pass, so a reminder
// waiting under its id is updated to the far date.
constexpr int DaysWhenOff = 1000;
constexpr int YearsWithoutText = 20;

std::int64_t Seconds(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The same local time of day, `years` later.
TimePoint YearsLater(TimePoint from, int years) {
  std::time_t t = std::chrono::system_clock::to_time_t(from);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_year += years;
  // Minus one lets mktime work out whether summer time applies on the new date; keeping the old
  // flag could shift the hour.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// The whole text must be one integer: "05" gives 5, while "5x", " 5" and an empty text fail. A
// failed read may still have changed `value`.
bool ReadInt(std::string_view text, int& value) {
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// A row whose time comes from the settings: on at that time, or far ahead at midnight when off.
NotificationSlot TimedSlot(const char* code, int id, const char* channel, int day, int flag, const std::string& time,
                           const char* field, const char* defaultTime) {
  if (flag != 1) return {code, id, channel, DaysWhenOff, 0, 0};
  std::pair<int, int> hm;
  try {
    hm = DeviceNotifications::getHourAndMinute(time);
  } catch (const engine::Error&) {
    engine::Log::Error("The reminder time \"" + time + "\" of " + field + " is not hours:minutes; " + code + " (" +
                       std::to_string(id) + ") is set at " + defaultTime);
    // Parsed outside the try: the default must itself be hours:minutes, or the exception leaves
    // Slots and ends the pass.
    hm = DeviceNotifications::getHourAndMinute(defaultTime);
  }
  return {code, id, channel, day, hm.first, hm.second};
}

}  // namespace

std::pair<int, int> DeviceNotifications::getHourAndMinute(const std::string& time) {
  const auto colon = time.find(':');
  int hour = 0;
  int minute = 0;
  // Split at the first colon: "8:05" gives {8, 5}, while "8:05:30" throws because "05:30" is not
  // one integer.
  if (colon == std::string::npos || !ReadInt(std::string_view(time).substr(0, colon), hour) ||
      !ReadInt(std::string_view(time).substr(colon + 1), minute)) {
    throw engine::Error("not a time of hours:minutes: \"" + time + "\"");
  }
  return {hour, minute};
}

std::vector<NotificationSlot> DeviceNotifications::Slots(const NotificationSettings& s) {
  // Source of the fallback times; it must live until the rows are built, since they are given
  // pointers into its strings.
  const NotificationSettings defaults;
  using M = NotificationsManager;
  // The ids stay the same from pass to pass, which is how a new pass finds and updates what an
  // earlier one scheduled. The first three rows count from today, so each pass moves them on and
  // they fire only after 3, 7 or 14 days without one. The timed reminders have a row for today and
  // one for tomorrow: with a morning time of 08:00, a pass at 10:00 cancels 400 and leaves 500 for
  // the next day.
  return {
      {"reminder_3", 100, M::ReminderChannel, 3, 20, 0},
      {"reminder_7", 200, M::ReminderChannel, 7, 20, 0},
      {"reminder_14", 300, M::ReminderChannel, 14, 20, 0},
      TimedSlot("reminder_day_1", 1000, M::ReminderChannel, 0, s.isDailyReminder, s.dailyReminderTime,
                "dailyReminderTime", defaults.dailyReminderTime.c_str()),
      TimedSlot("reminder_day_2", 2000, M::ReminderChannel, 1, s.isDailyReminder, s.dailyReminderTime,
                "dailyReminderTime", defaults.dailyReminderTime.c_str()),
      TimedSlot("morning", 400, M::MorningChannel, 0, s.isMorning, s.morningTime, "morningTime",
                defaults.morningTime.c_str()),
      TimedSlot("morning", 500, M::MorningChannel, 1, s.isMorning, s.morningTime, "morningTime",
                defaults.morningTime.c_str()),
      TimedSlot("evening", 800, M::EveningChannel, 0, s.isEvening, s.eveningTime, "eveningTime",
                defaults.eveningTime.c_str()),
      TimedSlot("evening", 900, M::EveningChannel, 1, s.isEvening, s.eveningTime, "eveningTime",
                defaults.eveningTime.c_str()),
  };
}

void DeviceNotifications::ScheduleNotification(platform::ScheduledNotification notification, int id,
                                               const std::string& channelId, TimePoint FireTime) {
  notification.id = id;
  notification.channel = channelId;
  notification.fireTime = Seconds(FireTime);
  // Decided before the status is asked, so a time that has gone by is cancelled whatever the
  // service knows of the id.
  if (FireTime < engine::WallClock::Now()) {
    LocalNotifications::Cancel(id);
    return;
  }
  switch (LocalNotifications::Status(id)) {
    case NotificationStatus::Unknown: LocalNotifications::ScheduleNotification(notification); break;
    case NotificationStatus::Scheduled: LocalNotifications::UpdateNotification(notification); break;
    case NotificationStatus::Delivered: LocalNotifications::Cancel(id); break;
  }
}

void DeviceNotifications::ScheduleAllNotifications() {
  const NotificationSettings settings =
      AppUserSettingsManager::Instance ? AppUserSettingsManager::Instance->data.notifications : NotificationSettings{};
  // Held in an optional outside the try, so that a failure to open the batch can be caught while
  // an opened one stays alive through the whole loop.
  std::optional<LocalNotifications::Batch> batch;
  try {
    batch.emplace();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The reminders cannot be scheduled: ") + e.what());
    return;
  }
  for (const auto& slot : Slots(settings)) {
    // Caught row by row, so one failing reminder does not keep the later ones from being
    // scheduled.
    try {
      platform::ScheduledNotification notification;
      TimePoint fireTime;
      // Drawn anew for each row, so today's and tomorrow's rows of one code can carry different
      // texts.
      if (auto record = manager_.GetRandomNotificationDataByCode(slot.code)) {
        notification.title = record->title;
        notification.text = record->text;
        notification.intentData = NotificationsManager::ConvertToIntentData(*record);
        fireTime = NotificationsManager::GetFireTime(slot.daysAdded, slot.hour, slot.minute);
      } else {
        // Nothing to say: an empty notification too far ahead to be shown.
        fireTime = YearsLater(engine::WallClock::Now(), YearsWithoutText);
      }
      ScheduleNotification(std::move(notification), slot.id, slot.channel, fireTime);
    } catch (const std::exception& e) {
      engine::Log::Error("Reminder " + std::to_string(slot.id) + " cannot be scheduled: " + e.what());
    }
  }
}

void DeviceNotifications::SchedulePhraseNotification(const std::string& phrase, int hours) {
  platform::ScheduledNotification notification;
  notification.text = phrase;
  // The same phrase gives the same id, so asking again while its reminder is still waiting updates
  // that one instead of adding a second.
  const int id = NotificationsManager::PhraseNotificationId(phrase);
  try {
    ScheduleNotification(std::move(notification), id, NotificationsManager::RegularChannel,
                         engine::WallClock::Now() + std::chrono::hours(hours));
    engine::Log::Info("Phrase reminder " + std::to_string(id) + " in " + std::to_string(hours) + " h");
  } catch (const std::exception& e) {
    engine::Log::Error("The phrase reminder cannot be scheduled: " + std::string(e.what()));
  }
}

void DeviceNotifications::CheckLastNotification() {
  const auto opened = LocalNotifications::TakeLastOpened();
  if (!opened || opened->channel == NotificationsManager::ReminderChannel) return;
  NotificationsManager::OnIntentDataExist.Invoke(IntentData{opened->title, opened->text});
}

namespace {

// Keeps a registration failure from escaping into the permission answer or the scheduling pass
// that called it.
void RegisterChannelsLogged() {
  try {
    AndroidNotifications::RegisterChannels();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The notification channels cannot be registered: ") + e.what());
  }
}

}  // namespace

engine::Task<bool> AndroidNotifications::RequestPermission() {
  using platform::Permissions;
  using platform::PermissionState;
  Permissions::RequestUserPermission(LocalNotifications::Permission);
  while (Permissions::State(LocalNotifications::Permission) == PermissionState::Asked) co_await engine::NextFrame();
  const bool granted = Permissions::State(LocalNotifications::Permission) == PermissionState::Granted;
  // A failed registration is only logged, so the caller still hears that the permission was
  // granted.
  if (granted) RegisterChannelsLogged();
  co_return granted;
}

void AndroidNotifications::ScheduleAllNotifications() {
  if (NativePlugin::IsAndroidRuntime()) {
    // The callback runs before this call returns, so the channels are registered before the pass
    // below uses them. Off Android the pass runs alone.
    NativePlugin::CheckNotificationsPermission([](int status) {
      if (status == NativePlugin::Allowed) RegisterChannelsLogged();
    });
  }
  DeviceNotifications::ScheduleAllNotifications();
}

void AndroidNotifications::RegisterChannels() {
  using M = NotificationsManager;
  const std::string motivation = "We will wish you good day with a motivating message";
  const platform::NotificationChannel channels[] = {
      {M::ReminderChannel, "Orvessa reminders",
       "We will remind you anytime when you have to start listen to affirmations", 3},
      {M::RegularChannel, "Favorite phrases", "We will show the phrases you want to remind you", 2},
      {M::MorningChannel, "Morning motivations", motivation, 2},
      {M::DayChannel, "Day motivations", motivation, 2},
      {M::EveningChannel, "Evening motivations", motivation, 2},
  };
  LocalNotifications::Batch batch;
  for (const auto& channel : channels) LocalNotifications::RegisterChannel(channel);
}

engine::Task<bool> IosNotifications::RequestPermission() {
  // The simulated iPhone authorizes at once, as its permissions do.
  co_return true;
}

}  // namespace app
