#pragma once

#include <functional>
#include <string>

namespace app {

// Static helpers over the phone's host activity for notifications.
class NativePlugin {
 public:
  // The status that lets the application notify.
  static constexpr int Allowed = 2;

  static bool IsAndroidRuntime();
  static bool IsIosRuntime();
  // The notification status passed to `callback` at once: the Android host's
  // answer (0, 1 or 2); 2 ("allowed") elsewhere, where the application may
  // always notify. Nothing waits for it.
  static void CheckNotificationsPermission(const std::function<void(int status)>& callback);
  // The system's notification settings for the application (Android).
  static void OpenApplicationSetting();
  static void ShowAlert(const std::string& title, const std::string& message);
  // The phone's rating dialog: Android's feedback dialog; nothing elsewhere.
  static void RequestRateUs();
};

}  // namespace app
