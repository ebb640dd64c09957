// Delivery through the desktop's notification service over a real session
// bus of its own (dbus-daemon), with a stand-in service on it that keeps what
// it was sent and clicks and closes as a user would: what a notification
// carries, a click while the application runs, and the delivery command
// staying for a click that starts the application.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/files/files.h"
#include "platform/application_presence.h"
#include "platform/local_notifications.h"

namespace {

using platform::LocalNotifications;

// GDBus checks incoming calls against this description, so the argument types of Notify must stay
// in step with the format string that OnCall unpacks them with.
constexpr const char* Introspection =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "</interface></node>";

// One Notify call as the service received it. An urgency of -1 means the hint was absent, which
// keeps it apart from 0, the low level.
struct Shown {
  std::string appName, summary, body;
  std::vector<std::string> actions;
  int urgency = -1;
  guint32 id = 0;
};

// The stand-in notification service, on a thread and a bus connection of its own.
class NotificationService {
 public:
  // Blocks until Run has either got the bus name or given up, so a test can ask Owned() as soon as
  // the object exists.
  explicit NotificationService(const std::string& address) {
    thread_ = std::thread([this, address] { Run(address); });
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return owned_ || failed_; });
  }
  // Once the loop ends, Run releases the bus objects on its own thread; the join keeps the members
  // alive until that is done.
  ~NotificationService() {
    if (loop_) g_main_loop_quit(loop_);
    thread_.join();
  }
  bool Owned() const { return owned_; }

  // Clicks (and then closes) every notification shown from now on, as a user would.
  bool clickEach = false;

  std::vector<Shown> Received() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  // Hands the signal to the service's own context. Called from the test's thread it is queued for
  // the loop; called from OnCall, which already runs on that loop, it is sent at once.
  void Emit(const char* signal, GVariant* args) {
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* job = static_cast<std::pair<NotificationService*, std::pair<std::string, GVariant*>>*>(data);
          g_dbus_connection_emit_signal(job->first->connection_, nullptr, "/org/freedesktop/Notifications",
                                        "org.freedesktop.Notifications", job->second.first.c_str(), job->second.second,
                                        nullptr);
          // Pushes the signal out to the bus before the job ends instead of leaving it in the
          // connection's send queue.
          g_dbus_connection_flush_sync(job->first->connection_, nullptr, nullptr);
          return G_SOURCE_REMOVE;
        },
        new std::pair<NotificationService*, std::pair<std::string, GVariant*>>(this,
                                                                               {signal, g_variant_ref_sink(args)}),
        [](gpointer data) {
          // GLib calls this after the job has run. The arguments were sunk when the job was made,
          // so emitting them does not use up that reference and it is dropped here.
          auto* job = static_cast<std::pair<NotificationService*, std::pair<std::string, GVariant*>>*>(data);
          g_variant_unref(job->second.second);
          delete job;
        });
  }
  // "default" is the action key that the notification specification gives to a click on the
  // notification itself; it matches the first entry of the actions the test expects.
  void Click(guint32 id) { Emit("ActionInvoked", g_variant_new("(us)", id, "default")); }
  // Reason 2 is a dismissal by the user in the notification specification.
  void Close(guint32 id) { Emit("NotificationClosed", g_variant_new("(uu)", id, 2u)); }

 private:
  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<NotificationService*>(data);
    const std::string name = method;
    if (name == "GetCapabilities") {
      const gchar* caps[] = {"actions", "body", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (name == "GetServerInformation") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "stand-in", "orvessa", "1", "1.2"));
    } else if (name == "CloseNotification") {
      g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
      // Only Notify is left here, since GDBus turns away methods that the introspection data does
      // not list.
      Shown shown;
      const gchar *appName, *icon, *summary, *body;
      guint32 replaces;
      GVariantIter* actions;
      GVariant* hints;
      gint32 timeout;
      // The "&s" strings are borrowed from the parameters and are copied into Shown below, while
      // the actions iterator and the hints are owned here and have to be released.
      g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &appName, &replaces, &icon, &summary, &body, &actions, &hints,
                    &timeout);
      shown.appName = appName;
      shown.summary = summary;
      shown.body = body;
      const gchar* action;
      while (g_variant_iter_next(actions, "&s", &action)) shown.actions.push_back(action);
      g_variant_iter_free(actions);
      guchar urgency;
      // The lookup succeeds only for a byte, the type the specification gives urgency; a hint of
      // another type leaves -1 and fails the test's comparison.
      if (g_variant_lookup(hints, "urgency", "y", &urgency)) shown.urgency = urgency;
      g_variant_unref(hints);
      {
        // Received copies the list from the test's thread, so the number and the entry are written
        // under the lock. Numbers start at 1, as 0 is not a valid notification id.
        std::lock_guard lock(self->mutex_);
        shown.id = ++self->lastId_;
        self->shown_.push_back(shown);
      }
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", shown.id));
      // The reply goes out first, so the sender has learnt the id before a click or a closing that
      // names it arrives.
      if (self->clickEach) {
        self->Click(shown.id);
        self->Close(shown.id);
      }
    }
  }

  void Run(const std::string& address) {
    context_ = g_main_context_new();
    // GDBus delivers calls for an object to the context that was the thread's default when it was
    // registered. Pushing this one first makes OnCall run on this thread's loop.
    g_main_context_push_thread_default(context_);
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(Introspection, nullptr);
    static const GDBusInterfaceVTable vtable = {&OnCall, nullptr, nullptr, {}};
    if (connection_) {
      // The object is in place before the name is requested, so nobody can find the name on the
      // bus with nothing behind it.
      g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications", info->interfaces[0], &vtable,
                                        this, nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
          nullptr, nullptr);
      std::lock_guard lock(mutex_);
      owned_ = reply != nullptr;
      if (reply) g_variant_unref(reply);
    }
    {
      // Also reached without a connection, so the constructor's wait ends on failure too.
      std::lock_guard lock(mutex_);
      failed_ = !owned_;
    }
    ready_.notify_all();
    loop_ = g_main_loop_new(context_, FALSE);
    if (owned_) g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    g_dbus_node_info_unref(info);
    if (connection_) g_object_unref(connection_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool owned_ = false;
  bool failed_ = false;
  guint32 lastId_ = 0;
  std::vector<Shown> shown_;
};

class DesktopNotificationsTest : public testing::Test {
 protected:
  // The data folder is set before Reset and the bus address before the service connects. A machine
  // without dbus-daemon skips the tests, but a bus on which the service cannot get its name fails
  // them.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-desktop-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    engine::SetPersistentDataPath(folder);
    LocalNotifications::Reset();
    StartBus();
    if (address.empty()) GTEST_SKIP() << "dbus-daemon cannot start a session bus here";
    service = std::make_unique<NotificationService>(address);
    ASSERT_TRUE(service->Owned());
  }
  void TearDown() override {
    LocalNotifications::Reset();
    service.reset();
    // The check matters: kill with a pid of -1 would signal every process the user may signal.
    // Waiting afterwards reaps the daemon so it does not stay as a zombie.
    if (busPid > 0) {
      kill(busPid, SIGTERM);
      waitpid(busPid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Starts dbus-daemon as a child and reads the address it prints through a pipe. --nofork keeps
  // the daemon in that child, so busPid is the process to stop later.
  void StartBus() {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    busPid = fork();
    if (busPid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
      // Reached only when the program cannot be started. _exit leaves without running the exit
      // handlers inherited from the test process.
      _exit(127);
    }
    // With this copy of the write end open, the read below would never see the end of the pipe
    // when the daemon fails to start, and would wait for good.
    close(out[1]);
    char buffer[512];
    std::string line;
    ssize_t n;
    // The address may arrive in pieces, so reading goes on to the newline. If the pipe closes with
    // nothing read, address ends up empty and SetUp skips.
    while (line.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0)
      line.append(buffer, n);
    close(out[0]);
    address = line.substr(0, line.find('\n'));
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }

  // Runs the host's rounds until `done` holds or two seconds pass.
  template <class F>
  static bool PollUntil(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < until) {
      // Time 0 is before the fire times used here, so these rounds pick up clicks without
      // delivering anything more.
      LocalNotifications::Poll(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  std::string folder;
  std::string address;
  pid_t busPid = -1;
  std::unique_ptr<NotificationService> service;
};

TEST_F(DesktopNotificationsTest, AShownNotificationCarriesItsTextsAndAClickOpensTheApplicationFromIt) {
  // The last value sets how urgent the channel is: 2 ends up as urgency 0 and 3 as urgency 1.
  // regularChannel is left unregistered on purpose and gets 1.
  LocalNotifications::RegisterChannel({"eveningChannel", "Evening motivations", "", 2});
  LocalNotifications::RegisterChannel({"reminderChannel", "Orvessa reminders", "", 3});
  LocalNotifications::ScheduleNotification({800, "eveningChannel", "Good evening", "I am grateful.", "", 100, {}});
  LocalNotifications::ScheduleNotification({10021, "regularChannel", "", "I am calm.", "", 100, {}});
  LocalNotifications::ScheduleNotification({100, "reminderChannel", "Come back", "We miss you.", "", 100, {}});
  int opened = 0;
  auto token = LocalNotifications::OnOpened.Subscribe([&] { ++opened; });

  // All three are due at 100 and were scheduled as 800, 10021, 100, yet they are shown by id: 100,
  // 800, 10021.
  ASSERT_EQ(LocalNotifications::DeliverDue(100), 3);
  EXPECT_FALSE(engine::Log::Contains("No desktop notification service"));
  const auto shown = service->Received();
  ASSERT_EQ(shown.size(), 3u);
  struct Expected {
    const char* summary;
    const char* body;
    int urgency;
  };
  const Expected expected[] = {{"Come back", "We miss you.", 1},
                               {"Good evening", "I am grateful.", 0},
                               {"Orvessa", "I am calm.", 1}};  // by id; a phrase has only its text
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].appName, "Orvessa") << i;
    EXPECT_EQ(shown[i].summary, expected[i].summary) << i;
    EXPECT_EQ(shown[i].body, expected[i].body) << i;
    EXPECT_EQ(shown[i].urgency, expected[i].urgency) << i << ": low channels are low";
    // Actions travel as a flat list of key and label pairs, so this is one action.
    EXPECT_EQ(shown[i].actions, (std::vector<std::string>{"default", "Open"})) << i;
  }

  // The service numbered the three 1, 2 and 3, so this click carries 2. The application has to map
  // that back to its own id, 800.
  service->Click(shown[1].id);
  ASSERT_TRUE(PollUntil([&] { return opened == 1; })) << "the click reaches the running application";
  const auto from = LocalNotifications::TakeLastOpened();
  ASSERT_TRUE(from);
  EXPECT_EQ(from->id, 800);
}

TEST_F(DesktopNotificationsTest, TheDeliveryCommandStaysForAClickAndStartsTheApplicationFromIt) {
  // The program started for the click writes what it was given.
  const std::string program = folder + "/orvessa";
  {
    // The script writes to another name and then renames it, so the loop below never reads a
    // half-written file.
    std::ofstream script(program);
    script << "#!/bin/sh\necho \"$@\" > '" << folder << "/started.tmp' && mv '" << folder << "/started.tmp' '" << folder
           << "/started'\n";
  }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  LocalNotifications::ScheduleNotification({500, "morningChannel", "Rise", "A new day.", "", 100, {}});
  // RunDeliveryCommand occupies this thread until it returns, so the click has to come from the
  // service's thread.
  service->clickEach = true;

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(LocalNotifications::RunDeliveryCommand(program, 10), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "it leaves once it is closed";
  EXPECT_EQ(LocalNotifications::Status(500), platform::NotificationStatus::Delivered);

  std::optional<std::string> started;
  // The started program is a process of its own and may finish after the command has returned; 200
  // rounds of 10 ms give it about two seconds.
  for (int i = 0; i < 200 && !(started = engine::TryReadFile(folder + "/started")); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(started) << "the click started the program";
  // echo joins the arguments with spaces and ends the line, hence the newline.
  EXPECT_EQ(*started, "--open-notification 500 --data-dir " + folder + "\n");
}

}  // namespace
