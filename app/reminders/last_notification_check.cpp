#include "app/reminders/last_notification_check.h"

#include "app/reminders/notifications_manager.h"
#include "platform/local_notifications.h"

namespace app {
namespace {

void Check() {
  if (NotificationsManager::Instance) NotificationsManager::Instance->CheckLastNotification();
}

}  // namespace

void LastNotificationCheck::Awake() {
  opened_ = platform::LocalNotifications::OnOpened.Subscribe([] { Check(); });
  StartRoutine(CheckAfterStart());
}

engine::Routine LastNotificationCheck::CheckAfterStart() {
  // Every component of the scene has had its Start by the next frame.
  co_await engine::NextFrame();
  Check();
}

}  // namespace app
