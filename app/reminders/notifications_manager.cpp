/*
 * Holds the one live notifications manager, which passes each request to the Android or iOS side
 * and in turn supplies that side with texts, fire times and ids. It also hears the application
 * come back to the front, so that a trip to the system's settings can be completed.
 */
#include "app/reminders/notifications_manager.h"

#include <ctime>

#include "app/content/data_service.h"
#include "app/net/easy_md5.h"
#include "app/reminders/native_plugin.h"
#include "app/reminders/notification_settings_panel.h"
#include "engine/util/json_record.h"
#include "platform/native_player.h"

namespace app {
namespace {

// Code units of the text in UTF-16: two for a character beyond the basic plane.
int Utf16Length(const std::string& text) {
  int units = 0;
  for (unsigned char c : text) {
    // Continuation bytes of UTF-8 add nothing, so a two-byte letter counts as 1 and a four-byte
    // character as 2.
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace

void NotificationsManager::Awake() {
  // A duplicate stops here with no device objects, so calls must go through Instance.
  if (!ClaimInstance(true)) return;
  ReminderSchedule::Instance = this;
  Android = std::make_unique<AndroidNotifications>(*this);
  Ios = std::make_unique<IosNotifications>(*this);
}

void NotificationsManager::OnApplicationPause(bool paused) {
  if (!paused && Instance == this && platform::CurrentPlatform() == platform::RuntimePlatform::Android) {
    NotificationSettingsPanel::CheckStatusOnReturn();
  }
}

void NotificationsManager::OnApplicationFocus(bool focused) {
  if (focused && Instance == this && platform::CurrentPlatform() == platform::RuntimePlatform::IPhonePlayer) {
    NotificationSettingsPanel::CheckStatusOnReturn();
  }
}

// Everything that is not an iPhone, a desktop included, takes the Android side.
DeviceNotifications& NotificationsManager::Device() { return NativePlugin::IsIosRuntime() ? *Ios : *Android; }

void NotificationsManager::ScheduleAllNotifications() {
  ++schedulingPasses;
  Device().ScheduleAllNotifications();
}

void NotificationsManager::SchedulePhraseNotification(const std::string& phrase, int hours) {
  Device().SchedulePhraseNotification(phrase, hours);
}

engine::Task<bool> NotificationsManager::RequestNativePermission() { return Device().RequestPermission(); }

void NotificationsManager::CheckLastNotification() { Device().CheckLastNotification(); }

std::optional<Notification> NotificationsManager::GetRandomNotificationDataByCode(const std::string& code) {
  if (!DataService::Instance) return std::nullopt;
  std::vector<const Notification*> matching;
  for (const auto& n : DataService::Instance->notifications()) {
    if (n.notification_type.code == code) matching.push_back(&n);
  }
  // Must come before the draw: with no matches, size() - 1 would wrap round to a huge index.
  if (matching.empty()) return std::nullopt;
  std::uniform_int_distribution<std::size_t> pick(0, matching.size() - 1);
  return *matching[pick(random)];
}

engine::WallClock::TimePoint NotificationsManager::GetFireTime(int daysAdded, int Hours, int Minutes) {
  const std::time_t now = std::chrono::system_clock::to_time_t(engine::WallClock::Now());
  std::tm local{};
  localtime_r(&now, &local);
  // mktime carries the overflow into the next month: 30 January plus 3 days is day 33, which
  // becomes 2 February. With 0 days the result may already be past, and ScheduleNotification then
  // cancels it.
  local.tm_mday += daysAdded;
  local.tm_hour = Hours;
  local.tm_min = Minutes;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::string NotificationsManager::ConvertToIntentData(const Notification& notification) {
  return engine::ToJsonText(IntentData{notification.text, notification.title});
}

int NotificationsManager::PhraseNotificationId(const std::string& phrase) {
  std::string digits;
  for (char c : EasyMD5::Hash(phrase).value_or("")) {
    if (c >= '0' && c <= '9' && digits.size() < 5) digits += c;
  }
  const int d = digits.empty() ? 0 : std::stoi(digits);
  // Adding 10000 keeps phrase ids clear of the fixed rows, whose highest id is 2000. A phrase of
  // 12 units whose hash gives the digits 40718 gets 12 + 40718 + 10000 = 50730.
  return Utf16Length(phrase) + d + 10000;
}

}  // namespace app
