// The local notification service on a real SQLite schedule in a temporary
// folder: the operations the scheduling rule stands on, delivery as the
// running application and the one-shot command do it (without a session bus
// here, so only the log shows them), and openings handed over through the folder.
#include "platform/local_notifications.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "platform/application_presence.h"

namespace {

using platform::LocalNotifications;
using platform::NotificationSchedule;
using platform::NotificationStatus;
using platform::ScheduledNotification;

// The texts are built from the id, so 800 gives "Title 800" and "Text 800" and a log line can be
// matched to its notification.
ScheduledNotification Make(int id, std::int64_t fireTime, const std::string& channel = "eveningChannel") {
  return {id, channel, "Title " + std::to_string(id), "Text " + std::to_string(id), "", fireTime, {}};
}

class LocalNotificationsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-notify-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    engine::SetPersistentDataPath(folder);
    // No session bus: nothing reaches a real desktop from a test.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // D-Bus clients may fall back to a socket named bus in this folder when no address is set, so
    // it has to point away from the real one as well.
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    LocalNotifications::Reset();
    LocalNotifications::requireRegisteredChannels = false;
  }
  void TearDown() override {
    LocalNotifications::Reset();
    // Releases the presence even when a test that took it stopped early; otherwise a later test
    // would start with the application counted as running.
    platform::ApplicationPresence::Release();
    LocalNotifications::requireRegisteredChannels = false;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // Has to name the same file that LocalNotifications opens under the data folder, since the last
  // test spoils it from outside.
  std::string SchedulePath() const { return folder + "/notifications.sqlite"; }

  std::string folder;
};

TEST_F(LocalNotificationsTest, StatusFollowsScheduleUpdateDeliveryAndCancel) {
  NotificationSchedule schedule(SchedulePath());
  EXPECT_EQ(schedule.Status(800), NotificationStatus::Unknown);
  schedule.Schedule(Make(800, 1000));
  EXPECT_EQ(schedule.Status(800), NotificationStatus::Scheduled);
  EXPECT_THROW(schedule.Schedule(Make(800, 1000)), engine::Error) << "a known id is updated, not scheduled again";

  auto changed = Make(800, 2000);
  changed.text = "New text";
  schedule.Update(changed);
  EXPECT_EQ(schedule.Find(800)->text, "New text");
  EXPECT_EQ(schedule.Find(800)->fireTime, 2000);

  // The claim names the fire time it was listed with, here the updated 2000 and not the first
  // 1000.
  EXPECT_TRUE(schedule.ClaimDelivery(800, 2000));
  EXPECT_EQ(schedule.Status(800), NotificationStatus::Delivered);
  EXPECT_THROW(schedule.Update(changed), engine::Error) << "a delivered one is not updated";

  schedule.Cancel(800);
  EXPECT_EQ(schedule.Status(800), NotificationStatus::Unknown);
  EXPECT_TRUE(schedule.All().empty());
  EXPECT_NO_THROW(schedule.Cancel(800)) << "cancelling an unknown id does nothing";
}

TEST_F(LocalNotificationsTest, DueListsScheduledOnesEarliestFirstAndEachIsClaimedOnce) {
  // Two objects on one file play two processes, so what one writes must be visible to the other
  // through SQLite.
  NotificationSchedule application(SchedulePath());
  NotificationSchedule command(SchedulePath());  // the delivery command on the same file
  application.Schedule(Make(900, 300));
  application.Schedule(Make(800, 100));
  application.Schedule(Make(500, 5000));
  EXPECT_EQ(application.NextFireTime(), 100);

  // The limit is inclusive: 900 falls due at exactly 300 and is listed, 500 at 5000 is not. 900
  // was added first, so the order comes from the fire times.
  const auto due = command.Due(300);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].id, 800);
  EXPECT_EQ(due[1].id, 900);

  EXPECT_TRUE(command.ClaimDelivery(800, 100));
  EXPECT_FALSE(application.ClaimDelivery(800, 100)) << "shown twice";
  // The claim below still names 300 while the row now says 4000, so it fails and the notification
  // is not shown at its old time.
  application.Update(Make(900, 4000));
  EXPECT_FALSE(command.ClaimDelivery(900, 300)) << "its time moved since it was listed";
  // 800 is delivered and no longer counts, which leaves 4000 and 5000.
  EXPECT_EQ(application.NextFireTime(), 4000);
}

TEST_F(LocalNotificationsTest, DeliveryMarksDueOnesDeliveredAndLogsWithoutAService) {
  LocalNotifications::ScheduleNotification(Make(800, 100));
  LocalNotifications::ScheduleNotification(Make(900, 200));

  // 150 lies between the two fire times, so only the first is due.
  EXPECT_EQ(LocalNotifications::DeliverDue(150), 1);
  EXPECT_EQ(LocalNotifications::Status(800), NotificationStatus::Delivered);
  EXPECT_EQ(LocalNotifications::Status(900), NotificationStatus::Scheduled);
  EXPECT_TRUE(engine::Log::Contains("Notification 800 delivered on eveningChannel: Title 800 | Text 800"));
  EXPECT_TRUE(engine::Log::Contains("No desktop notification service: notification 800 is shown only in this log"));
  EXPECT_EQ(LocalNotifications::DeliverDue(150), 0) << "delivered once";
}

TEST_F(LocalNotificationsTest, OnAPhoneOnlyRegisteredChannelsShowButAllAreDelivered) {
  LocalNotifications::requireRegisteredChannels = true;
  LocalNotifications::RegisterChannel({"morningChannel", "Morning motivations", "", 2});
  LocalNotifications::ScheduleNotification(Make(400, 100, "morningChannel"));
  LocalNotifications::ScheduleNotification(Make(800, 100, "eveningChannel"));

  // The count covers both, shown or not. Marking the hidden one delivered also keeps it from
  // falling due again in later rounds.
  EXPECT_EQ(LocalNotifications::DeliverDue(100), 2);
  EXPECT_TRUE(engine::Log::Contains("Notification 400 delivered on morningChannel"));
  EXPECT_TRUE(engine::Log::Contains("Notification 800 not shown: the channel eveningChannel is not registered"));
  EXPECT_EQ(LocalNotifications::Status(800), NotificationStatus::Delivered);
}

TEST_F(LocalNotificationsTest, AnOpeningHandedOverThroughTheFolderIsRaisedOnceAndReadOnce) {
  LocalNotifications::ScheduleNotification(Make(500, 100, "morningChannel"));
  int raised = 0;
  auto token = LocalNotifications::OnOpened.Subscribe([&] { ++raised; });

  // RequestOpen only leaves a request in the folder; the event is raised by the next Poll, which
  // also removes the request.
  LocalNotifications::RequestOpen(folder, 500);
  // At time 0 notification 500, due at 100, is still undelivered: an opening needs the schedule to
  // know the id, not a delivery.
  LocalNotifications::Poll(0);
  EXPECT_EQ(raised, 1);
  LocalNotifications::Poll(0);
  EXPECT_EQ(raised, 1) << "the request is taken with its file";

  const auto opened = LocalNotifications::TakeLastOpened();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->id, 500);
  EXPECT_EQ(opened->title, "Title 500");
  EXPECT_FALSE(LocalNotifications::TakeLastOpened()) << "read once";

  LocalNotifications::RequestOpen(folder, 77);
  LocalNotifications::Poll(0);
  EXPECT_EQ(raised, 1) << "an id the schedule does not know opens nothing";
  EXPECT_TRUE(engine::Log::Contains("opened from notification 77, which the schedule does not know"));
}

TEST_F(LocalNotificationsTest, TheRoundDeliversWhatFellDueAndTheCommandLeavesItToARunningApplication) {
  LocalNotifications::ScheduleNotification(Make(800, 100));
  // One unit before the fire time nothing happens; the round at exactly 100 delivers.
  LocalNotifications::Poll(99);
  EXPECT_EQ(LocalNotifications::Status(800), NotificationStatus::Scheduled);
  LocalNotifications::Poll(100);
  EXPECT_EQ(LocalNotifications::Status(800), NotificationStatus::Delivered);

  // Already due when the command runs, so its staying Scheduled can only come from the command
  // standing back.
  LocalNotifications::ScheduleNotification(Make(900, 100));
  EXPECT_FALSE(platform::ApplicationPresence::Running(folder));
  ASSERT_TRUE(platform::ApplicationPresence::Hold());
  EXPECT_TRUE(platform::ApplicationPresence::Running(folder));
  // Leaving the work to the application counts as success, hence the exit code 0.
  EXPECT_EQ(LocalNotifications::RunDeliveryCommand("orvessa", 0), 0);
  EXPECT_EQ(LocalNotifications::Status(900), NotificationStatus::Scheduled) << "the running application delivers";
  EXPECT_TRUE(engine::Log::Contains("The application is running: it delivers its own notifications"));
}

TEST_F(LocalNotificationsTest, AnUnreadableScheduleIsSetAsideForAFreshOne) {
  // This text lacks the header of a SQLite file, so opening it as a database fails. It is written
  // after SetUp's Reset and before the first use of the schedule.
  engine::WriteFileAtomic(SchedulePath(), std::string(4096, 'x'));
  LocalNotifications::ScheduleNotification(Make(800, 100));
  EXPECT_EQ(LocalNotifications::Status(800), NotificationStatus::Scheduled);
  // The old bytes must survive under the new name, unchanged and in full.
  EXPECT_EQ(engine::ReadFile(SchedulePath() + ".corrupt"), std::string(4096, 'x')) << "kept, not overwritten";
  EXPECT_TRUE(engine::Log::Contains("<color=red>The notification schedule is unreadable and is set aside"));
}

}  // namespace
