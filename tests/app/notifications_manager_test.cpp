// The reminders' scheduling pass, phrase reminders and the notification that
// opened the application, on the real schedule (SQLite in the test's folder)
// with the wall clock set, as the start scene runs them.
#include "app/reminders/notifications_manager.h"

#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <vector>

#include "app/content/data_service.h"
#include "app/reminders/native_plugin.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "platform/local_notifications.h"
#include "platform/native_player.h"
#include "platform/permissions.h"
#include "platform/simulated_native_player.h"
#include "scene_test_fixture.h"

namespace {

using app::NotificationsManager;
using platform::LocalNotifications;
using platform::NotificationStatus;

// The code stands at the start of both title and text, so a scheduled notification shows which
// slot's text it was given.
app::Notification Text(const std::string& code, int n) {
  app::Notification record;
  record.id = n;
  record.title = code + " title " + std::to_string(n);
  record.text = code + " text " + std::to_string(n);
  record.notification_type.code = code;
  return record;
}

// One text for each slot code, and one that fills no slot.
std::vector<app::Notification> Texts(const std::string& without = "") {
  std::vector<app::Notification> all;
  int n = 0;
  for (const char* code :
       {"reminder_3", "reminder_7", "reminder_14", "reminder_day_1", "reminder_day_2", "morning", "evening", "quote"}) {
    // The number advances only for a code that is kept, so ids run without a gap: "quote" is 8 in
    // the full list and 7 when "evening" is left out.
    if (code != without) all.push_back(Text(code, ++n));
  }
  return all;
}

// Turns epoch seconds into local time to the minute, the same zone the tests set the wall clock
// in. Seconds are dropped, so expectations can be plain texts.
std::string Local(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// A snapshot by id, taken anew on each call; one taken before a pass doesn't show what the pass
// changed. Being keyed by id, it would fold two entries with one id into the later one.
std::map<int, platform::ScheduledNotification> Schedule() {
  std::map<int, platform::ScheduledNotification> byId;
  for (auto& n : LocalNotifications::All()) byId[n.id] = n;
  return byId;
}

// Drives the manager by direct calls to its passes and reads the result from the platform's
// schedule. Schedule, permissions, simulated player, current platform and wall clock are all
// static, so they are put back around each test; otherwise one test's platform or clock would
// decide another's result.
class NotificationsManagerTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    // These two variables are how a program finds the user's session bus. With the address gone
    // and the runtime folder inside the test's own, a run stays off the bus of the desktop it runs
    // on.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    LocalNotifications::Reset();
    platform::Permissions::Reset();
    platform::SimulatedNativePlayer::Shared().Reset();
    // The manager comes last because its passes take the texts from the data service and the times
    // and switches from the user settings.
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("DataService"))->AddComponent<app::DataService>();
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      scene.AddRoot(engine::GameObject::Create("NotificationsManager"))->AddComponent<NotificationsManager>();
    });
    // Possible only after the load, which creates the data service.
    app::DataService::Instance->set_notifications(Texts());
    manager = NotificationsManager::Instance;
    ASSERT_NE(manager, nullptr);
    // Ten o'clock lies after the default morning time of 09:00 and before 14:00 and 20:00. So
    // today's morning slot is already past while today's daily and evening slots are still ahead,
    // and one pass shows both cases.
    ASSERT_TRUE(engine::WallClock::SetLocal("2026-06-10T10:00:00"));
  }
  void TearDown() override {
    engine::WallClock::ClearOverride();
    platform::SetCurrentPlatform(platform::RuntimePlatform::Other);
    platform::Permissions::Reset();
    LocalNotifications::Reset();
    SceneTestFixture::TearDown();
  }
  // The live settings, not a copy: a value written here counts from the next pass, without a save.
  static app::NotificationSettings& Settings() { return app::AppUserSettingsManager::Instance->data.notifications; }

  NotificationsManager* manager = nullptr;
};

// One expected notification; code is what its title has to begin with.
struct Row {
  int id;
  const char* channel;
  const char* fireTime;
  const char* code;
};

// The pass counts days from the set date: 100, 200 and 300 fall 3, 7 and 14 days after 10 June at
// 20:00. The other slots come in pairs for today and tomorrow: 400 and 500 in the morning, 800 and
// 900 in the evening, 1000 and 2000 for the daily reminder.
TEST_F(NotificationsManagerTest, PassAtTenWithTheDefaultSettingsSchedulesTheTableOnEveryPlatform) {
  const Row expected[] = {
      {100, "reminderChannel", "2026-06-13 20:00", "reminder_3"},
      {200, "reminderChannel", "2026-06-17 20:00", "reminder_7"},
      {300, "reminderChannel", "2026-06-24 20:00", "reminder_14"},
      {500, "morningChannel", "2026-06-11 09:00", "morning"},
      {800, "eveningChannel", "2026-06-10 20:00", "evening"},
      {900, "eveningChannel", "2026-06-11 20:00", "evening"},
      {1000, "reminderChannel", "2026-06-10 14:00", "reminder_day_1"},
      {2000, "reminderChannel", "2026-06-11 14:00", "reminder_day_2"},
  };
  for (auto runtime : {platform::RuntimePlatform::Other, platform::RuntimePlatform::Android,
                       platform::RuntimePlatform::IPhonePlayer}) {
    platform::SetCurrentPlatform(runtime);
    // Without this, entries left by the previous platform could stand in for ones that the pass on
    // this platform failed to schedule.
    for (const auto& n : LocalNotifications::All()) LocalNotifications::Cancel(n.id);
    manager->ScheduleAllNotifications();
    const auto schedule = Schedule();
    const int on = static_cast<int>(runtime);
    EXPECT_EQ(schedule.count(400), 0u) << on << ": 09:00 has passed today: cancelled";
    // Together with the lookup of each row below, the equal size proves that nothing outside the
    // table was scheduled.
    EXPECT_EQ(schedule.size(), std::size(expected)) << on;
    for (const auto& row : expected) {
      ASSERT_EQ(schedule.count(row.id), 1u) << on << ": " << row.id;
      const auto& n = schedule.at(row.id);
      EXPECT_EQ(n.channel, row.channel) << on << ": " << row.id;
      EXPECT_EQ(Local(n.fireTime), row.fireTime) << on << ": " << row.id;
      EXPECT_EQ(n.status, NotificationStatus::Scheduled) << on << ": " << row.id;
      // Searching backwards from position 0 can match only at the start, so this compares the
      // prefix; the number after it is left open.
      EXPECT_EQ(n.title.rfind(std::string(row.code) + " title", 0), 0u) << on << ": " << row.id << ": " << n.title;
    }
    const auto& evening = schedule.at(800);
    // Title and text change places in the payload: with "evening" seventh in the list, title holds
    // "evening text 7" and data holds "evening title 7". CheckLastNotification turns them round
    // again when it reads the payload.
    EXPECT_EQ(evening.intentData, "{\"title\":\"" + evening.text + "\",\"data\":\"" + evening.title + "\"}")
        << "the record's text as title, its title as data";
  }
}

TEST_F(NotificationsManagerTest, ASecondPassUpdatesTheSameIdsAndAddsNone) {
  manager->ScheduleAllNotifications();
  const auto first = Schedule();
  // Still between 09:00 and 14:00, so no slot changes from ahead to past and the set of ids must
  // stay the same.
  ASSERT_TRUE(engine::WallClock::SetLocal("2026-06-10T11:30:00"));
  manager->ScheduleAllNotifications();
  const auto second = Schedule();
  ASSERT_EQ(second.size(), first.size());
  for (const auto& [id, n] : first) {
    ASSERT_EQ(second.count(id), 1u) << id;
    EXPECT_EQ(second.at(id).status, NotificationStatus::Scheduled) << id;
  }
  EXPECT_EQ(manager->schedulingPasses, 2);
}

// A slot that is switched off keeps its ids and is moved far ahead instead of being cancelled.
// From 10 June 2026 a thousand days lead to 6 March 2029, with 29 February 2028 counted in. This
// holds for 400 too, which a switched-on morning would have cancelled at this hour.
TEST_F(NotificationsManagerTest, ASwitchedOffSlotIsSetAThousandDaysAheadAtMidnight) {
  struct Case {
    // A pointer to the switch, so that one loop can turn off a different one in each case.
    int app::NotificationSettings::*flag;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {&app::NotificationSettings::isMorning, {400, 500}},
      {&app::NotificationSettings::isEvening, {800, 900}},
      {&app::NotificationSettings::isDailyReminder, {1000, 2000}},
  };
  for (const auto& c : cases) {
    // Back to the defaults, or the switch turned off by the previous case would still be off.
    Settings() = {};
    Settings().*c.flag = 0;
    manager->ScheduleAllNotifications();
    const auto schedule = Schedule();
    for (int id : c.ids) {
      ASSERT_EQ(schedule.count(id), 1u) << id;
      EXPECT_EQ(Local(schedule.at(id).fireTime), "2029-03-06 00:00") << id;
    }
  }
}

// The pass looks at an entry's status before it schedules. A delivered one is only cancelled,
// which leaves its status Unknown, and an unknown one is scheduled as new, so a slot needs two
// passes to come back.
TEST_F(NotificationsManagerTest, ADeliveredOneIsCancelledByTheNextPassAndScheduledByTheOneAfter) {
  manager->ScheduleAllNotifications();
  // Shown before its time here, so the same day's pass still wants it.
  const auto tomorrowEvening = Schedule().at(900).fireTime;
  // Delivers what is due up to 20:00 on 11 June, which takes in the five ids below. The reminders
  // from 13 June on stay scheduled, and the wall clock itself remains at 10:00.
  LocalNotifications::DeliverDue(tomorrowEvening);
  const int delivered[] = {500, 800, 900, 1000, 2000};
  for (int id : delivered) EXPECT_EQ(LocalNotifications::Status(id), NotificationStatus::Delivered) << id;

  manager->ScheduleAllNotifications();
  for (int id : delivered) EXPECT_EQ(LocalNotifications::Status(id), NotificationStatus::Unknown) << id;
  // An entry that wasn't delivered goes through the same pass without being cancelled.
  EXPECT_EQ(LocalNotifications::Status(100), NotificationStatus::Scheduled);

  manager->ScheduleAllNotifications();
  for (int id : delivered) EXPECT_EQ(LocalNotifications::Status(id), NotificationStatus::Scheduled) << id;
}

// The ids of a slot without a text stay occupied: they get a blank notification at the present
// moment plus twenty years, with the time of day kept. Both days of the slot are treated alike.
TEST_F(NotificationsManagerTest, ASlotWithoutTextGetsAnEmptyNotificationTwentyYearsAhead) {
  app::DataService::Instance->set_notifications(Texts("evening"));
  manager->ScheduleAllNotifications();
  const auto schedule = Schedule();
  for (int id : {800, 900}) {
    const auto& n = schedule.at(id);
    EXPECT_EQ(Local(n.fireTime), "2046-06-10 10:00") << id;
    EXPECT_TRUE(n.title.empty() && n.text.empty() && n.intentData.empty()) << id;
  }
  EXPECT_FALSE(schedule.at(500).title.empty()) << "the other slots keep their texts";
}

// The texts fail in different ways: no colon, nothing on one side of it, words for digits, a third
// part, a fraction. Each one leaves the evening at its default of 20:00.
TEST_F(NotificationsManagerTest, ATimeTextThatIsNotHoursAndMinutesFallsBackToTheSlotsDefault) {
  for (const char* bad : {"9h30", "", "09:", ":30", "nine:thirty", "9:30:00", "9.5:00"}) {
    Settings() = {};
    Settings().eveningTime = bad;
    // A valid time other than the default 14:00, which shows that the bad evening text doesn't
    // stop the pass or push the other slots back to their defaults.
    Settings().dailyReminderTime = "16:45";
    manager->ScheduleAllNotifications();
    const auto schedule = Schedule();
    ASSERT_EQ(schedule.count(900), 1u) << bad;
    EXPECT_EQ(Local(schedule.at(900).fireTime), "2026-06-11 20:00") << bad;
    EXPECT_EQ(Local(schedule.at(2000).fireTime), "2026-06-11 16:45") << bad << ": the other slots still scheduled";
    // The message quotes the bad text, so a line logged in an earlier round can't satisfy a later
    // one.
    EXPECT_TRUE(engine::Log::Contains("<color=red>The reminder time \"" + std::string(bad) + "\" of eveningTime"))
        << bad;
  }
}

TEST_F(NotificationsManagerTest, HourAndMinuteAreTwoDecimalIntegersAroundAColon) {
  EXPECT_EQ(app::DeviceNotifications::getHourAndMinute("09:00"), std::make_pair(9, 0));
  // Both parts are read as plain numbers without padding: "7:3" is three minutes past seven, not
  // half past.
  EXPECT_EQ(app::DeviceNotifications::getHourAndMinute("7:3"), std::make_pair(7, 3));
  EXPECT_THROW(app::DeviceNotifications::getHourAndMinute("7"), engine::Error);
  // Spaces aren't skipped. The function reports a bad text by throwing and returns no default of
  // its own.
  EXPECT_THROW(app::DeviceNotifications::getHourAndMinute(" 7:30"), engine::Error);
}

// The id is computed from the phrase alone, so the same phrase gets the same id at any time and a
// new reminder overwrites the old one. The first case adds up to 21 + 99133 + 10000 = 109154. The
// added 10000 keeps phrase ids above the slots' fixed ids, which end at 2000.
TEST_F(NotificationsManagerTest, APhraseKeepsOneIdFromItsLengthAndDigestDigits) {
  struct Case {
    const char* phrase;
    int id;  // UTF-16 length + the first five decimal digits of the MD5 + 10000
  };
  const Case cases[] = {
      {"I am calm and steady.", 21 + 99133 + 10000},  // 991dd3317a…: the letters are skipped
      {"Я спокоен", 9 + 12039 + 10000},               // 12c0396…: two bytes a letter, one unit
      {"I am calm 🌙", 12 + 82633 + 10000},            // the moon is two UTF-16 units
  };
  for (const auto& c : cases) EXPECT_EQ(NotificationsManager::PhraseNotificationId(c.phrase), c.id) << c.phrase;

  manager->SchedulePhraseNotification("I am calm and steady.", 5);
  ASSERT_TRUE(engine::WallClock::SetLocal("2026-06-10T12:00:00"));
  // The first call was set for 15:00, five hours after 10:00; this one is for 14:00, two hours
  // after noon. The time found below therefore tells which of the two is left.
  manager->SchedulePhraseNotification("I am calm and steady.", 2);
  manager->SchedulePhraseNotification("Я спокоен", 1);
  const auto schedule = Schedule();
  ASSERT_EQ(schedule.size(), 2u) << "the second reminder of a phrase replaces the first";
  const auto& calm = schedule.at(cases[0].id);
  EXPECT_EQ(Local(calm.fireTime), "2026-06-10 14:00") << "the delay is in hours";
  EXPECT_EQ(calm.channel, "regularChannel");
  EXPECT_TRUE(calm.title.empty());
  EXPECT_EQ(calm.text, "I am calm and steady.");
}

// The two openings that raise nothing, 100 and 1000, are both on reminderChannel. Morning, evening
// and phrase notifications raise the event once each.
TEST_F(NotificationsManagerTest, OpenedFromAMotivationOrPhraseItOffersTheShareButNotFromAComeBackReminder) {
  manager->ScheduleAllNotifications();
  manager->SchedulePhraseNotification("I am calm and steady.", 1);
  std::vector<app::IntentData> raised;
  auto token =
      NotificationsManager::OnIntentDataExist.Subscribe([&](const app::IntentData& d) { raised.push_back(d); });
  const auto schedule = Schedule();
  struct Case {
    int id;
    bool shared;
  };
  const Case cases[] = {{500, true},
                        {100, false},
                        {1000, false},
                        {800, true},
                        {NotificationsManager::PhraseNotificationId("I am calm and steady."), true}};
  for (const auto& c : cases) {
    raised.clear();
    // Marks the notification as the one that opened the application; the check on the next line
    // reads that mark.
    ASSERT_TRUE(LocalNotifications::OpenedFrom(c.id));
    manager->CheckLastNotification();
    ASSERT_EQ(raised.size(), c.shared ? 1u : 0u) << c.id;
    if (c.shared) {
      // Title and text arrive as they were shown, although the payload holds them swapped. For the
      // phrase the title is empty and the text is the phrase.
      EXPECT_EQ(raised[0].title, schedule.at(c.id).title) << c.id;
      EXPECT_EQ(raised[0].data, schedule.at(c.id).text) << c.id;
    }
  }
  raised.clear();
  // The last opening was consumed inside the loop, so a repeated check must not offer the same
  // share twice.
  manager->CheckLastNotification();
  EXPECT_TRUE(raised.empty()) << "without an opening, or once it was read";
}

// Five calls give 2, 2, 0, 1, 2. The first two, off Android, give 2 without asking the host. On
// Android the simulated host answers 0 after its reset, then the 1 set by hand, and 2 once the
// permission is granted, even though that 1 is still set.
TEST_F(NotificationsManagerTest, TheNotificationStatusIsTheHostsOnAndroidAndAllowedElsewhere) {
  std::vector<int> statuses;
  // The answers are compared without any frames in between, so the callback has to run before the
  // call returns.
  const auto record = [&](int status) { statuses.push_back(status); };
  app::NativePlugin::CheckNotificationsPermission(record);
  platform::SetCurrentPlatform(platform::RuntimePlatform::IPhonePlayer);
  app::NativePlugin::CheckNotificationsPermission(record);
  platform::SetCurrentPlatform(platform::RuntimePlatform::Android);
  app::NativePlugin::CheckNotificationsPermission(record);
  platform::SimulatedNativePlayer::Shared().notificationPermission = 1;
  app::NativePlugin::CheckNotificationsPermission(record);
  platform::Permissions::Grant(LocalNotifications::Permission);
  app::NativePlugin::CheckNotificationsPermission(record);
  EXPECT_EQ(statuses, (std::vector<int>{2, 2, 0, 1, 2}));

  app::NativePlugin::OpenApplicationSetting();
  EXPECT_EQ(platform::SimulatedNativePlayer::Shared().notificationSettingsOpened, 1);
}

// The request returns a task that stays open over frames until the system has an answer, and its
// result tells whether the permission was granted. Channels are registered only on a grant, so a
// refusal leaves the list empty.
TEST_F(NotificationsManagerTest, OnAndroidThePermissionWaitsForTheAnswerAndAGrantRegistersTheChannels) {
  platform::SetCurrentPlatform(platform::RuntimePlatform::Android);
  auto denied = manager->RequestNativePermission();
  Frames(3);
  EXPECT_FALSE(denied.IsDone()) << "pending while the system asks";
  platform::Permissions::Deny(LocalNotifications::Permission);
  // Await takes the task over, so it must be moved in and can't be used afterwards.
  EXPECT_FALSE(Await(std::move(denied)));
  EXPECT_TRUE(LocalNotifications::Channels().empty());

  auto granted = manager->RequestNativePermission();
  Frames(2);
  platform::Permissions::Grant(LocalNotifications::Permission);
  EXPECT_TRUE(Await(std::move(granted)));
  std::vector<std::pair<std::string, int>> channels;
  for (const auto& c : LocalNotifications::Channels()) channels.emplace_back(c.id, c.importance);
  // Compared as a list, so the order of registration counts as well as ids and importance.
  EXPECT_EQ(channels, (std::vector<std::pair<std::string, int>>{{"reminderChannel", 3},
                                                                {"regularChannel", 2},
                                                                {"morningChannel", 2},
                                                                {"dayChannel", 2},
                                                                {"eveningChannel", 2}}));
  // A refusal doesn't end the asking: the second request reaches the system again.
  EXPECT_EQ(std::count(platform::Permissions::Requests().begin(), platform::Permissions::Requests().end(),
                       LocalNotifications::Permission),
            2);
}

// Refused at the question, allowed later in the system's settings: the next pass finds the status
// allowed, registers the channels, and its reminders are shown.
TEST_F(NotificationsManagerTest, OnAndroidAPassThatFindsNotificationsAllowedRegistersTheChannels) {
  platform::SetCurrentPlatform(platform::RuntimePlatform::Android);
  // Makes delivery depend on a registered channel, so the log line at the end can appear only if
  // the pass did register them.
  LocalNotifications::requireRegisteredChannels = true;
  auto denied = manager->RequestNativePermission();
  Frames(1);
  platform::Permissions::Deny(LocalNotifications::Permission);
  EXPECT_FALSE(Await(std::move(denied)));
  manager->ScheduleAllNotifications();
  EXPECT_TRUE(LocalNotifications::Channels().empty()) << "not allowed: no channels yet";

  // Granted without a new request from the manager, as happens when the user changes it in the
  // system's settings. The pass has to notice it by itself.
  platform::Permissions::Grant(LocalNotifications::Permission);
  manager->ScheduleAllNotifications();
  std::vector<std::string> channels;
  for (const auto& c : LocalNotifications::Channels()) channels.push_back(c.id);
  EXPECT_EQ(channels, (std::vector<std::string>{"reminderChannel", "regularChannel", "morningChannel", "dayChannel",
                                                "eveningChannel"}));
  // Delivers up to today's 20:00, the evening slot's own time; the daily reminder of 14:00 is due
  // by then too.
  LocalNotifications::DeliverDue(Schedule().at(800).fireTime);
  // A static flag, put back so that later tests deliver without channels again.
  LocalNotifications::requireRegisteredChannels = false;
  EXPECT_TRUE(engine::Log::Contains("Notification 800 delivered on eveningChannel"));
}

}  // namespace
