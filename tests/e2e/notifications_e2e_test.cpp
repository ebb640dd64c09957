// Reminders as a new user meets them: a first start schedules the nine slots
// with English texts, a motivation falls due on the wall clock and is shown,
// and opening the application from it offers it for sharing, which leaves
// its text on the clipboard and its picture in the pictures folder; while the
// application is closed the delivery command shows what fell due, and an
// opening from the command line reaches the application that runs.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

class NotificationsE2ETest : public AppFixture {
 protected:
  // A first start in English with the wall clock at `local`, up to the main scene.
  std::unique_ptr<AppProcess> StartAt(const std::string& local) {
    auto app = Launch();
    EXPECT_TRUE(Succeeded(app->Send({{"cmd", "clock"}, {"local", local}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
    EXPECT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"scene", "MainScene"}})));
    return app;
  }

  static std::map<int, json> Schedule(AppProcess& app) {
    std::map<int, json> byId;
    const json answer = app.Send({{"cmd", "notifications"}});
    for (const auto& n : answer.at("notifications")) byId[n.at("id").get<int>()] = n;
    return byId;
  }

  // Another run of the program as users and the timer start it (the launcher), on the same data
  // folder, without a session bus; its exit code and output.
  std::pair<int, std::string> RunProgram(const std::string& args) const {
    const std::string command = "env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR='" + Root().string() + "' '" +
                                ORVESSA_LAUNCHER_EXECUTABLE + "' " + args + " --data-dir '" + DataDir().string() +
                                "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }
};

TEST_F(NotificationsE2ETest, AStartSchedulesTheSlotsADueMotivationIsShownAndOpeningItOffersTheShare) {
  // The user's pictures folder, inside the test's own (the application inherits the environment).
  const auto pictures = Root() / "Pictures";
  setenv("XDG_CONFIG_HOME", (Root() / "config").c_str(), 1);
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  StartServer();
  auto app = StartAt("2026-06-10T10:00:00");

  // Which texts of the English content may fill which slot.
  std::map<std::string, std::set<std::string>> texts;
  const json content = json::parse(ReadFile(CachedFile("notifications/en.json")));
  for (const auto& n : content.at("notifications")) {
    texts[n.at("notification_type").at("code").get<std::string>()].insert(n.at("title").get<std::string>() + "|" +
                                                                          n.at("text").get<std::string>());
  }
  const std::map<int, std::pair<std::string, std::string>> expected = {
      {100, {"reminder_3", "2026-06-13T20:00:00"}},      {200, {"reminder_7", "2026-06-17T20:00:00"}},
      {300, {"reminder_14", "2026-06-24T20:00:00"}},     {500, {"morning", "2026-06-11T09:00:00"}},
      {800, {"evening", "2026-06-10T20:00:00"}},         {900, {"evening", "2026-06-11T20:00:00"}},
      {1000, {"reminder_day_1", "2026-06-10T14:00:00"}}, {2000, {"reminder_day_2", "2026-06-11T14:00:00"}},
  };
  auto schedule = Schedule(*app);
  ASSERT_EQ(schedule.size(), expected.size()) << "400 is cancelled: 09:00 has passed";
  for (const auto& [id, slot] : expected) {
    ASSERT_EQ(schedule.count(id), 1u) << id;
    const auto& n = schedule.at(id);
    EXPECT_EQ(n.at("fireTime"), slot.second) << id;
    EXPECT_EQ(n.at("status"), "scheduled") << id;
    EXPECT_EQ(texts[slot.first].count(n.at("title").get<std::string>() + "|" + n.at("text").get<std::string>()), 1u)
        << id << " carries a text of its slot: " << n.dump();
  }

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "clock"}, {"local", "2026-06-10T19:59:58"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "advance"}, {"seconds", 3}})));
  schedule = Schedule(*app);
  EXPECT_EQ(schedule.at(800).at("status"), "delivered");
  EXPECT_EQ(schedule.at(900).at("status"), "scheduled");
  const std::string title = schedule.at(800).at("title");
  const std::string text = schedule.at(800).at("text");
  EXPECT_TRUE(Succeeded(app->WaitFor({{"log", "Notification 800 delivered on eveningChannel: " + title}})));

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "open-notification"}, {"id", 800}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//ShareMessagePanel"}})));
  EXPECT_TRUE(Succeeded(app->WaitFor({{"text", text}})));
  EXPECT_FALSE(app->Send({{"cmd", "open-notification"}, {"id", 12345}}).value("ok", true)) << "an unknown id";

  // Shared as a picture of the screen: the text on the clipboard, the picture in the pictures folder.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "advance"}, {"seconds", 0.6}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "ShareButton"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//ShareNotice"}})));
  const json shares = app->Call("shares");
  ASSERT_EQ(shares.at("shares").size(), 1u) << shares.dump();
  EXPECT_EQ(shares.at("shares")[0].at("text"), text);
  EXPECT_EQ(shares.at("clipboard"), text);
  std::vector<std::filesystem::path> saved;
  for (const auto& entry : std::filesystem::directory_iterator(pictures / "Orvessa")) saved.push_back(entry.path());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].extension(), ".png");
  EXPECT_EQ(ReadFile(saved[0]).substr(1, 3), "PNG");

  // Away from the foreground the phone's service still shows what falls due.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "app"}, {"event", "pause"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "clock"}, {"local", "2026-06-11T08:59:58"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "advance"}, {"seconds", 3}})));
  EXPECT_EQ(Schedule(*app).at(500).at("status"), "delivered");
}

TEST_F(NotificationsE2ETest, TheDeliveryCommandShowsWhatFellDueWhileTheApplicationIsClosed) {
  StartServer();
  // Scheduled on a day long past, so every slot is due for the real clock of the command.
  auto app = StartAt("2020-06-10T10:00:00");
  const auto [runningCode, runningOutput] = RunProgram("--deliver-notifications");
  EXPECT_EQ(runningCode, 0) << runningOutput;
  EXPECT_NE(runningOutput.find("The application is running: it delivers its own notifications"), std::string::npos)
      << runningOutput;
  ASSERT_EQ(app->Stop(), 0);

  const auto [code, output] = RunProgram("--deliver-notifications");
  EXPECT_EQ(code, 0) << output;
  for (int id : {100, 200, 300, 500, 800, 900, 1000, 2000}) {
    EXPECT_NE(output.find("Notification " + std::to_string(id) + " delivered"), std::string::npos) << output;
  }
  EXPECT_EQ(output.find("Main scene"), std::string::npos) << "no start: " << output;
  const auto [againCode, again] = RunProgram("--deliver-notifications");
  EXPECT_EQ(againCode, 0) << again;
  EXPECT_EQ(again, "") << "each is shown once, and with nothing due the application is not even loaded";
}

TEST_F(NotificationsE2ETest, AnOpeningFromTheCommandLineReachesTheRunningApplicationOrStartsIt) {
  StartServer();
  auto app = StartAt("2026-06-10T10:00:00");
  const auto schedule = Schedule(*app);
  const std::string text = schedule.at(500).at("text");

  const auto [code, output] = RunProgram("--open-notification 500");
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("Notification 500 handed to the running application"), std::string::npos) << output;
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//ShareMessagePanel"}})));
  EXPECT_TRUE(Succeeded(app->WaitFor({{"text", text}})));
  ASSERT_EQ(app->Stop(), 0);

  // Not running: it starts as opened from the notification, offering the share once the main scene is up.
  auto opened = Launch(server.AppUrl(), server.CdnUrl(), {"--open-notification", "900"});
  ASSERT_TRUE(Succeeded(opened->Send({{"cmd", "clock"}, {"local", "2026-06-10T10:05:00"}})));
  ASSERT_TRUE(Succeeded(opened->WaitFor({{"scene", "MainScene"}})));
  ASSERT_TRUE(Succeeded(opened->WaitFor({{"object", "//ShareMessagePanel"}})));
  EXPECT_TRUE(Succeeded(opened->WaitFor({{"text", schedule.at(900).at("text").get<std::string>()}})));
  ASSERT_EQ(opened->Stop(), 0);

  // From a come-back reminder it just starts.
  auto reminded = Launch(server.AppUrl(), server.CdnUrl(), {"--open-notification", "100"});
  ASSERT_TRUE(Succeeded(reminded->Send({{"cmd", "clock"}, {"local", "2026-06-10T10:10:00"}})));
  ASSERT_TRUE(Succeeded(reminded->WaitFor({{"scene", "MainScene"}})));
  reminded->Send({{"cmd", "advance"}, {"seconds", 1}});
  EXPECT_TRUE(Succeeded(reminded->WaitFor({{"gone", "//ShareMessagePanel"}}, 1)));
  EXPECT_NE(reminded->Log().find("Opened from notification 100"), std::string::npos);
}

// As Android: the host's status 0 until the user allows notifications, the system's question from
// the reminder settings answered through the driver, and the five channels only once allowed; a
// refusal offers the system's settings page.
class AndroidNotificationsE2ETest : public NotificationsE2ETest {
 protected:
  std::unique_ptr<AppProcess> StartAsAndroid() {
    auto app = Launch(server.AppUrl(), server.CdnUrl(), {"--platform", "android"});
    EXPECT_TRUE(Succeeded(app->Send({{"cmd", "clock"}, {"local", "2026-06-10T10:00:00"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
    EXPECT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
    app->Send({{"cmd", "advance"}, {"seconds", 1}});
    EXPECT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));
    return app;
  }
  static void Proceed(AppProcess& app) {
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"text", "Profile"}})));
    ASSERT_TRUE(Succeeded(app.WaitFor({{"object", "//NotificationsButton"}})));
    app.Send({{"cmd", "advance"}, {"seconds", 0.6}});
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"name", "NotificationsButton"}})));
    ASSERT_TRUE(Succeeded(app.WaitFor({{"object", "//NotificationSettingsPanel"}})));
    app.Send({{"cmd", "advance"}, {"seconds", 0.6}});
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"name", "ProceedButton"}})));
  }
  static json Permission(AppProcess& app, const json& grant = nullptr) {
    json command = {{"cmd", "permission"}, {"name", "android.permission.POST_NOTIFICATIONS"}};
    if (!grant.is_null()) command["grant"] = grant;
    return app.Send(command);
  }
};

TEST_F(AndroidNotificationsE2ETest, AllowedFromTheReminderSettingsTheChannelsAreRegisteredAndReminderShown) {
  StartServer();
  auto app = StartAsAndroid();
  json state = app->Send({{"cmd", "notifications"}});
  EXPECT_EQ(state.at("permissionStatus"), 0);
  EXPECT_TRUE(state.at("channels").empty()) << "none before the user allows notifications";
  EXPECT_EQ(Schedule(*app).size(), 8u) << "scheduled all the same";

  Proceed(*app);
  app->Send({{"cmd", "frames"}, {"n", 3}});
  EXPECT_EQ(Permission(*app).at("state"), "asked");
  EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//NotificationSettingsPanel"}}, 1))) << "waits for the answer";
  EXPECT_EQ(Permission(*app, true).at("state"), "granted");
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//NotificationSettingsPanel"}})));

  state = app->Send({{"cmd", "notifications"}});
  EXPECT_EQ(state.at("permissionStatus"), 2);
  std::vector<std::pair<std::string, int>> channels;
  for (const auto& c : state.at("channels")) channels.emplace_back(c.at("id"), c.at("importance"));
  EXPECT_EQ(channels, (std::vector<std::pair<std::string, int>>{{"reminderChannel", 3},
                                                                {"regularChannel", 2},
                                                                {"morningChannel", 2},
                                                                {"dayChannel", 2},
                                                                {"eveningChannel", 2}}));
  EXPECT_EQ(state.at("channels")[0].at("name"), "Orvessa reminders");

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "clock"}, {"local", "2026-06-10T19:59:58"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "advance"}, {"seconds", 3}})));
  EXPECT_TRUE(Succeeded(app->WaitFor({{"log", "Notification 800 delivered on eveningChannel"}})));
}

TEST_F(AndroidNotificationsE2ETest, RefusedTheNextStepOpensTheSystemsNotificationSettings) {
  StartServer();
  auto app = StartAsAndroid();
  Proceed(*app);
  app->Send({{"cmd", "frames"}, {"n", 3}});
  EXPECT_EQ(Permission(*app, false).at("state"), "denied");
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//SettingsPrompt"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "NextButton"}})));
  const json state = app->Send({{"cmd", "notifications"}});
  EXPECT_EQ(state.at("settingsOpened"), 1);
  EXPECT_TRUE(state.at("channels").empty());
  EXPECT_EQ(state.at("permissionStatus"), 0);
}

}  // namespace
