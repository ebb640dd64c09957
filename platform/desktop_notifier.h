#pragma once

#include <functional>
#include <memory>

#include "platform/notification_schedule.h"

namespace platform {

// Posts notifications to the desktop's notification service (libnotify over
// the session bus) and hears which one the user clicked ("default" action).
// Without a session bus or a service, nothing is shown and Post says so.
// The answers come through GLib's main context: Pump() them from the loop.
class DesktopNotifier {
 public:
  DesktopNotifier();
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // Shows the notification; false when no notification service takes it.
  bool Post(const ScheduledNotification& notification, bool lowImportance);
  // Runs what the service sent back (clicks, closings) without blocking.
  void Pump();
  // Blocks up to `seconds` for an answer, then pumps.
  void PumpFor(double seconds);
  // Posted notifications that the service has not closed yet.
  int OpenCount() const;

  // Called with the id of a notification the user clicked.
  std::function<void(int id)> onDefaultAction;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace platform
