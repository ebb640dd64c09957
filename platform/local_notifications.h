#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/static_event.h"
#include "platform/notification_schedule.h"

namespace platform {

// The local-notification service of the phone, as a layer of ours: the
// schedule in "notifications.sqlite" of the data folder, delivery of what
// falls due to the desktop (DesktopNotifier, or a log line where no service
// runs), and the notification the user opened the application from.
//
// While the application runs, a host object delivers on the wall clock and
// hears clicks; while it does not, `orvessa --deliver-notifications` delivers
// (RunDeliveryCommand). A click on a notification posted by that command
// starts `orvessa --open-notification ID`, which hands the id to a running
// application through the data folder (RequestOpen) or starts it.
class LocalNotifications {
 public:
  // The runtime permission a phone asks before it shows notifications (Android).
  static constexpr const char* Permission = "android.permission.POST_NOTIFICATIONS";

  // Raised when the user opened a notification while the application runs.
  static inline engine::Event<> OnOpened;

  // The schedule in the data folder, opened on first use; throws engine::Error when it cannot be used.
  static NotificationSchedule& Schedule();
  // Starts opening (or making) the data folder's schedule on a thread of its own, for a start whose
  // first use of it comes later; that use takes it, or opens it as usual when it could not be opened.
  static void OpenAhead();
  // Closes the file (the next use opens the one of the current data folder), lets the desktop's
  // service go (the next delivery looks for it again) and forgets the opened notification.
  static void Reset();

  static NotificationStatus Status(int id);
  static void ScheduleNotification(const ScheduledNotification& notification);
  static void UpdateNotification(const ScheduledNotification& notification);
  static void Cancel(int id);
  static std::vector<ScheduledNotification> All();
  static void RegisterChannel(const NotificationChannel& channel);
  static std::vector<NotificationChannel> Channels();

  // The changes made while it lives are written together, with one flush (a
  // whole scheduling pass); an error escaping its scope drops them.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    int exceptions_;
  };

  // Shows every notification due at `now` (seconds since the epoch) and marks
  // it delivered; returns how many were delivered.
  static int DeliverDue(std::int64_t now);
  // A phone shows a notification only on a registered channel (Android); the desktop has no channels.
  static inline bool requireRegisteredChannels = false;

  // The application was opened from this notification (a click, the command
  // line, the driver); false when the id is unknown.
  static bool OpenedFrom(int id);
  // The notification that opened the application, once: reading it forgets it.
  static std::optional<ScheduledNotification> TakeLastOpened();

  // Hands an opening to the application running on the folder.
  static void RequestOpen(const std::string& dataFolder, int id);

  // Makes sure the host object exists: it delivers on the wall clock, hears
  // clicks and picks up handed-over openings while the application runs.
  static void EnsureHost();
  // One round of the host: clicks, handed-over openings, due notifications.
  static void Poll(std::int64_t now);

  // `--deliver-notifications`: unless the application runs (ApplicationPresence),
  // delivers what is due and, while a posted
  // notification stays open, waits for its click (at most `lingerSeconds`).
  // `self` is the program to start for a click. Returns the exit code.
  static int RunDeliveryCommand(const std::string& self, double lingerSeconds);
};

}  // namespace platform
