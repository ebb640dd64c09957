#include "app/reminders/native_plugin.h"

#include "engine/core/log.h"
#include "platform/native_player.h"

namespace app {

bool NativePlugin::IsAndroidRuntime() { return platform::CurrentPlatform() == platform::RuntimePlatform::Android; }

bool NativePlugin::IsIosRuntime() { return platform::CurrentPlatform() == platform::RuntimePlatform::IPhonePlayer; }

void NativePlugin::CheckNotificationsPermission(const std::function<void(int status)>& callback) {
  if (!callback) return;
  // A desktop (and iOS, which grants at once here) has no status to ask: it
  // may notify, so the reminder settings save instead of doing nothing.
  callback(IsAndroidRuntime() ? platform::Android().checkNotificationPermission() : Allowed);
}

void NativePlugin::OpenApplicationSetting() {
  if (IsAndroidRuntime()) platform::Android().openNotificationSettings();
}

void NativePlugin::RequestRateUs() {
  if (IsAndroidRuntime()) platform::Android().ShowFeedbackDialog();
}

void NativePlugin::ShowAlert(const std::string&, const std::string&) { engine::Log::Info("IOS ONLY"); }

}  // namespace app
