/*
 * Keeps the notification schedule in a database file in the data folder, posts what falls due and
 * passes clicks on. In a running application a host component calls Poll about once a second; it
 * pumps the desktop's answers, picks up an opening requested through a file and delivers due
 * entries. Without a running application, RunDeliveryCommand delivers and starts the application
 * on a click. Both paths meet in DeliverDue, which shows only what it could claim. They share one
 * process-wide State without a lock, so calls belong on one thread; only opening the schedule
 * ahead happens on another.
 */
#include "platform/local_notifications.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <future>
#include <memory>
#include <system_error>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/files/files.h"
#include "platform/application_presence.h"
#include "platform/desktop_notifier.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* ScheduleFile = "notifications.sqlite";
constexpr const char* OpenRequestFile = "open-notification";
// How often the host looks at the schedule for changes made elsewhere.
constexpr double RefreshSeconds = 30;
constexpr double PollSeconds = 1;

struct State {
  std::unique_ptr<NotificationSchedule> schedule;
  std::string folder;
  // A schedule being opened ahead for aheadFolder (OpenAhead).
  std::future<std::unique_ptr<NotificationSchedule>> ahead;
  std::string aheadFolder;
  std::unique_ptr<DesktopNotifier> notifier;
  // Set by OpenedFrom, emptied by TakeLastOpened or Reset; a second opening before it is taken
  // replaces the first.
  std::optional<ScheduledNotification> lastOpened;
  bool hostExists = false;
  // The earliest scheduled time, as last read; refreshed on every change of ours.
  std::optional<std::int64_t> nextDue;
  bool nextDueKnown = false;
  double refreshedAt = -1;
};

State& Current() {
  static State state;
  return state;
}

// Makes the next Poll read the earliest time again instead of waiting out RefreshSeconds.
void Changed() { Current().nextDueKnown = false; }

// Made at first use with the click handler for a running application; RunDeliveryCommand puts its
// own handler in place of it.
DesktopNotifier& Notifier() {
  auto& s = Current();
  if (!s.notifier) {
    s.notifier = std::make_unique<DesktopNotifier>();
    s.notifier->onDefaultAction = [](int id) {
      engine::Log::Info("Notification " + std::to_string(id) + " clicked");
      if (LocalNotifications::OpenedFrom(id)) LocalNotifications::OnOpened.Invoke();
    };
  }
  return *s.notifier;
}

bool ChannelShown(const ScheduledNotification& n, const std::vector<NotificationChannel>& channels) {
  return std::any_of(channels.begin(), channels.end(), [&](const NotificationChannel& c) { return c.id == n.channel; });
}

// An importance of 2 gives low urgency, 3 gives normal. A channel that is not registered counts as
// normal too.
bool LowImportance(const ScheduledNotification& n, const std::vector<NotificationChannel>& channels) {
  for (const auto& c : channels) {
    if (c.id == n.channel) return c.importance < 3;
  }
  return false;
}

std::int64_t SystemNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Started detached: the click's window outlives the delivery command.
void StartOpening(const std::string& self, int id) {
  const std::string idText = std::to_string(id);
  const std::string folder = engine::PersistentDataPath();
  std::vector<std::string> args = {self, "--open-notification", idText, "--data-dir", folder};
  // These pointers lead into the strings of args, which must stay alive and unchanged until
  // posix_spawn returns. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) engine::Log::Error("The application cannot be started for notification " + idText);
}

// Runs the host's rounds on frame time: a timed wait, so an idle window sleeps between them.
class LocalNotificationsHost : public engine::Component {
 public:
  std::string TypeName() const override { return "LocalNotificationsHost"; }

 protected:
  void Awake() override { StartRoutine(Rounds()); }
  // Lets a later EnsureHost create a new host.
  void OnDestroy() override { Current().hostExists = false; }

 private:
  engine::Routine Rounds() {
    // The first round comes with the frames, not at creation, so a clock set before them holds.
    while (true) {
      co_await engine::WaitSeconds(PollSeconds);
      // An exception leaving the coroutine would end the rounds for good, so it is logged and the
      // next round tries again.
      try {
        LocalNotifications::Poll(
            std::chrono::duration_cast<std::chrono::seconds>(engine::WallClock::Now().time_since_epoch()).count());
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("Notifications: ") + e.what());
      }
    }
  }
};

}  // namespace

namespace {

// The schedule opened ahead for the folder, or none when there is none or it could not be opened
// (the usual opening then says why).
std::unique_ptr<NotificationSchedule> TakeAhead(State& s, const std::string& folder) {
  if (!s.ahead.valid()) return nullptr;
  try {
    // Waits for the opening thread and rethrows what it threw. The future is empty afterwards, so
    // a schedule opened for another folder is closed here and not offered again.
    auto schedule = s.ahead.get();
    if (s.aheadFolder == folder) return schedule;
  } catch (const std::exception&) {
  }
  return nullptr;
}

}  // namespace

// Does nothing when a schedule is open or already being opened. The thread works on its own copy
// of the path and does not touch State; Schedule() collects the result.
void LocalNotifications::OpenAhead() {
  auto& s = Current();
  if (s.schedule || s.ahead.valid()) return;
  s.aheadFolder = engine::PersistentDataPath();
  const std::string path = engine::JoinPath(s.aheadFolder, ScheduleFile);
  try {
    s.ahead = std::async(std::launch::async, [path] { return std::make_unique<NotificationSchedule>(path); });
  } catch (const std::system_error&) {
    // No thread to be had: the first use opens it.
  }
}

// The way to the schedule for the other methods. It stays open until the data folder changes; then
// the one opened ahead is taken, or the file is opened here. Only Unusable sets the file aside:
// other errors reach the caller and leave no schedule, so the next call tries again. The returned
// reference holds until the folder changes or Reset is called.
NotificationSchedule& LocalNotifications::Schedule() {
  auto& s = Current();
  const std::string folder = engine::PersistentDataPath();
  if (!s.schedule || s.folder != folder) {
    s.schedule = TakeAhead(s, folder);
    const std::string path = engine::JoinPath(folder, ScheduleFile);
    try {
      if (!s.schedule) s.schedule = std::make_unique<NotificationSchedule>(path);
    } catch (const NotificationSchedule::Unusable& e) {
      // Every pass writes the reminders anew: a fresh schedule loses nothing the next pass does not bring back.
      engine::Log::Error(std::string("The notification schedule is unreadable and is set aside as ") + path +
                         ".corrupt: " + e.what());
      std::rename(path.c_str(), (path + ".corrupt").c_str());
      // These side files belong to the database just renamed; left behind, SQLite could take them
      // for those of the new file at the same path.
      for (const char* part : {"-wal", "-shm"}) engine::RemoveFile(path + part);
      s.schedule = std::make_unique<NotificationSchedule>(path);
    }
    s.folder = folder;
    Changed();
  }
  return *s.schedule;
}

void LocalNotifications::Reset() {
  auto& s = Current();
  // The result is ignored: the call waits for an opening still under way and empties the future,
  // so no later Schedule() picks it up. hostExists is left alone because the host object lives on.
  TakeAhead(s, "");
  s.schedule.reset();
  s.folder.clear();
  s.notifier.reset();
  s.lastOpened.reset();
  Changed();
}

NotificationStatus LocalNotifications::Status(int id) { return Schedule().Status(id); }

void LocalNotifications::ScheduleNotification(const ScheduledNotification& notification) {
  Schedule().Schedule(notification);
  Changed();
}

void LocalNotifications::UpdateNotification(const ScheduledNotification& notification) {
  Schedule().Update(notification);
  Changed();
}

void LocalNotifications::Cancel(int id) {
  Schedule().Cancel(id);
  Changed();
}

std::vector<ScheduledNotification> LocalNotifications::All() { return Schedule().All(); }

void LocalNotifications::RegisterChannel(const NotificationChannel& channel) { Schedule().RegisterChannel(channel); }

std::vector<NotificationChannel> LocalNotifications::Channels() { return Schedule().Channels(); }

// Groups schedule changes until the object is destroyed: they are committed normally and rolled
// back when an exception is leaving the scope. The count of exceptions in flight is stored because
// a batch may itself be made during unwinding: made at 1 and destroyed at 1 it commits, destroyed
// at 2 it rolls back.
LocalNotifications::Batch::Batch() : exceptions_(std::uncaught_exceptions()) { Schedule().Begin(); }

LocalNotifications::Batch::~Batch() {
  // An exception escaping a destructor would terminate the program, so a failed commit is logged
  // and then rolled back.
  try {
    if (std::uncaught_exceptions() > exceptions_) {
      Schedule().Rollback();
    } else {
      Schedule().Commit();
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The notification schedule cannot be written: ") + e.what());
    try {
      Schedule().Rollback();
    } catch (const std::exception&) {
      // Nothing more to do: the file will say so at its next use.
    }
  }
}

// Returns how many were claimed, not how many appeared. With channels required and three due, one
// that cannot be claimed and one on an unregistered channel give a result of 2 and a single post.
int LocalNotifications::DeliverDue(std::int64_t now) {
  auto& schedule = Schedule();
  const auto due = schedule.Due(now);
  if (due.empty()) return 0;
  const auto channels = schedule.Channels();
  int delivered = 0;
  for (const auto& n : due) {
    // The claim names the fire time just read and comes before anything is shown; an entry that
    // cannot be claimed is skipped.
    if (!schedule.ClaimDelivery(n.id, n.fireTime)) continue;
    ++delivered;
    Changed();
    if (requireRegisteredChannels && !ChannelShown(n, channels)) {
      engine::Log::Info("Notification " + std::to_string(n.id) + " not shown: the channel " + n.channel +
                        " is not registered");
      continue;
    }
    engine::Log::Info("Notification " + std::to_string(n.id) + " delivered on " + n.channel + ": " + n.title + " | " +
                      n.text);
    if (!Notifier().Post(n, LowImportance(n, channels))) {
      engine::Log::Info("No desktop notification service: notification " + std::to_string(n.id) +
                        " is shown only in this log");
    }
  }
  return delivered;
}

// Records the notification for TakeLastOpened but does not invoke OnOpened; the click handler and
// Poll do that after a true result. An unknown id leaves the earlier record untouched.
bool LocalNotifications::OpenedFrom(int id) {
  auto found = Schedule().Find(id);
  if (!found) {
    engine::Log::Error("The application was opened from notification " + std::to_string(id) +
                       ", which the schedule does not know");
    return false;
  }
  engine::Log::Info("Opened from notification " + std::to_string(id));
  Current().lastOpened = std::move(found);
  return true;
}

std::optional<ScheduledNotification> LocalNotifications::TakeLastOpened() {
  return std::exchange(Current().lastOpened, std::nullopt);
}

// Poll reads this file in the application that uses the same data folder. There is one file, so a
// second request before the next round replaces the first.
void LocalNotifications::RequestOpen(const std::string& dataFolder, int id) {
  engine::WriteFileAtomic(engine::JoinPath(dataFolder, OpenRequestFile), std::to_string(id));
}

void LocalNotifications::EnsureHost() {
  auto& s = Current();
  if (s.hostExists) return;
  auto object = engine::GameObject::Create("LocalNotifications");
  object->AddComponent<LocalNotificationsHost>();
  engine::SceneManager::PersistentScene().AddRoot(std::move(object));
  s.hostExists = true;
}

void LocalNotifications::Poll(std::int64_t now) {
  auto& s = Current();
  Notifier().Pump();
  const std::string request = engine::JoinPath(engine::PersistentDataPath(), OpenRequestFile);
  if (auto text = engine::TryReadFile(request)) {
    // Removed before it is acted on, so a bad id or a failing listener does not bring the same
    // request back every round.
    engine::RemoveFile(request);
    char* end = nullptr;
    const long id = std::strtol(text->c_str(), &end, 10);
    // strtol leaves end at the start when it found no number, which tells such text from a real 0.
    if (end == text->c_str()) {
      engine::Log::Error("An opening handed over without a notification id: " + *text);
    } else if (OpenedFrom(static_cast<int>(id))) {
      OnOpened.Invoke();
    }
  }
  // Changes made here clear nextDueKnown and are seen at the next round; those of another process
  // wait for the refresh. Read at 100 seconds, a foreign change at 105 is noticed at about 130.
  if (!s.nextDueKnown || engine::Time::time() - s.refreshedAt >= RefreshSeconds) {
    s.nextDue = Schedule().NextFireTime();
    s.nextDueKnown = true;
    s.refreshedAt = engine::Time::time();
  }
  // Each claim in DeliverDue calls Changed, so the following round reads the next time afresh.
  if (s.nextDue && *s.nextDue <= now) DeliverDue(now);
}

// Returns 0 when the work is done or left to a running application, and 1 when an exception
// stopped it.
int LocalNotifications::RunDeliveryCommand(const std::string& self, double lingerSeconds) {
  const std::string folder = engine::PersistentDataPath();
  if (ApplicationPresence::Running(folder)) {
    engine::Log::Info("The application is running: it delivers its own notifications");
    return 0;
  }
  try {
    DeliverDue(SystemNow());
    auto& notifier = Notifier();
    if (notifier.OpenCount() == 0) return 0;
    // Replaces the handler that would only record the opening in this short-lived process. It is
    // in time for the notifications just posted, because their clicks are heard once PumpFor runs
    // below.
    notifier.onDefaultAction = [self](int id) {
      engine::Log::Info("Notification " + std::to_string(id) + " clicked");
      StartOpening(self, id);
    };
    // A click reaches only the process that posted it: stay while one is shown,
    // delivering what falls due meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(lingerSeconds);
    while (notifier.OpenCount() > 0 && std::chrono::steady_clock::now() < until) {
      notifier.PumpFor(1.0);
      // An application started meanwhile, perhaps by a click, takes over delivery; this process
      // stays only for clicks on what it has already shown.
      if (!ApplicationPresence::Running(folder)) DeliverDue(SystemNow());
    }
    return 0;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Notifications cannot be delivered: ") + e.what());
    return 1;
  }
}

}  // namespace platform
