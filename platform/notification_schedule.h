#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/error.h"

namespace platform {

// What the service knows of an id: nothing (never scheduled, or cancelled),
// waiting for its time, or already shown.
enum class NotificationStatus { Unknown = 0, Scheduled = 1, Delivered = 2 };

struct ScheduledNotification {
  int id = 0;
  std::string channel;
  std::string title;
  std::string text;
  std::string intentData;
  std::int64_t fireTime = 0;  // seconds since the epoch
  NotificationStatus status = NotificationStatus::Unknown;
};

// A channel as the phone keeps it; importance as Android numbers it (2 low, 3 default).
struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;
};

// The schedule of local notifications, one SQLite file shared by the running
// application and the one-shot delivery command (so it is opened with a
// write-ahead log and waits briefly for the other's lock). No clock inside:
// every time is given. Each change is on disk when it returns, or when the
// batch it belongs to is committed.
class NotificationSchedule {
 public:
  // The file is there but is not a schedule SQLite can read.
  struct Unusable : engine::Error {
    using engine::Error::Error;
  };

  // Opens, creating when needed; throws Unusable for a file that is not a
  // database, engine::Error when it cannot be used otherwise.
  explicit NotificationSchedule(const std::string& path);
  ~NotificationSchedule();
  NotificationSchedule(const NotificationSchedule&) = delete;
  NotificationSchedule& operator=(const NotificationSchedule&) = delete;

  NotificationStatus Status(int id) const;
  std::optional<ScheduledNotification> Find(int id) const;
  // Every notification the service knows, by id.
  std::vector<ScheduledNotification> All() const;

  // A new id; throws when the id is already known.
  void Schedule(const ScheduledNotification& notification);
  // A scheduled id gets new content and time; throws when it is not scheduled.
  void Update(const ScheduledNotification& notification);
  // Forgets the id (its status becomes unknown); nothing happens for an unknown one.
  void Cancel(int id);

  // The scheduled notifications whose time has come, earliest first.
  std::vector<ScheduledNotification> Due(std::int64_t now) const;
  // Marks one due notification delivered, unless another process (or a change
  // of its time) came first; true when this call claimed it.
  bool ClaimDelivery(int id, std::int64_t fireTime);
  // The earliest time a scheduled notification falls due.
  std::optional<std::int64_t> NextFireTime() const;

  void RegisterChannel(const NotificationChannel& channel);
  std::vector<NotificationChannel> Channels() const;

  // Changes between the two are written together, with one flush to disk;
  // Rollback drops them. Not nested.
  void Begin();
  void Commit();
  void Rollback();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
