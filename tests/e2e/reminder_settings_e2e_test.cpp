// The reminder settings as the user meets them: opened from the profile page,
// the morning motivation switched off, the evening time chosen on the wheel
// picker, and proceed saving the choices and rescheduling every reminder.
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

// The empty object of a failed lookup lets SettingsText ask `contains` and give an empty text for
// a node that is not there.
json SettingsTree(AppProcess& app, const std::string& path) {
  const json answer = app.Send({{"cmd", "tree"}, {"path", path}});
  if (!answer.value("ok", false)) return json::object();
  return answer.at("tree").at(0);
}

// Reads the text from a direct child, not from the named node itself nor from anything deeper; the
// first child with a text wins. A missing node and one without any text both give an empty string.
std::string SettingsText(AppProcess& app, const std::string& path) {
  const json node = SettingsTree(app, path);
  if (!node.contains("children")) return {};
  for (const auto& c : node.at("children")) {
    if (c.contains("text")) return c.at("text");
  }
  return {};
}

// Keyed by id so that one reminder can be compared before and after the settings change. The tests
// look up with `at`, which throws, and so fails the test, when that id is not scheduled; an id
// listed twice keeps its last time.
std::map<int, std::string> FireTimes(AppProcess& app) {
  std::map<int, std::string> byId;
  const json answer = app.Send({{"cmd", "notifications"}});
  for (const auto& n : answer.at("notifications")) byId[n.at("id").get<int>()] = n.at("fireTime");
  return byId;
}

class ReminderSettingsE2ETest : public AppFixture {};

TEST_F(ReminderSettingsE2ETest, FromTheProfilePageChoicesAreSavedAndEverythingRescheduled) {
  StartServer();
  auto app = Launch();
  // Set before the language is chosen, so that the reminders are planned from 07:00 and 400 still
  // falls on the same morning.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "clock"}, {"local", "2026-06-10T07:00:00"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));
  // The starting point for the later check that switching the morning off moves this same id away.
  EXPECT_EQ(FireTimes(*app).at(400), "2026-06-10T09:00:00");

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "Profile"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//NotificationsButton"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "NotificationsButton"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//NotificationSettingsPanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  // The evening starts at 20 on the wheel's 24 hours, the value the turned wheel must differ from
  // below.
  EXPECT_EQ(SettingsText(*app, "//EveningTime"), "08:00 PM");

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "MorningToggler"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "EveningTime"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//TimePickerModal"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  // Up the hour wheel, slowly: the later hours come to the middle.
  ASSERT_TRUE(
      Succeeded(app->Send({{"cmd", "drag"}, {"path", "//HourSlider"}, {"dx", 0}, {"dy", -24}, {"seconds", 0.3}})));
  const json hour = SettingsTree(*app, "//HourSlider");
  std::string chosen;
  // The wheel has several children showing hours; the one named CurrentTime holds the hour in the
  // middle, the one that is saved.
  for (const auto& c : hour.at("children")) {
    if (c.at("name") == "CurrentTime") chosen = c.at("text");
  }
  ASSERT_FALSE(chosen.empty());
  const int evening = std::stoi(chosen);
  ASSERT_NE(evening, 20) << "the wheel turned";
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "SaveButton"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//TimePickerModal"}})));
  char shown[32];
  // The wheel counts 24 hours, the panel 12: 21 is shown as "09:00 PM", 12 stays "12:00 PM" and 9
  // becomes "09:00 AM".
  std::snprintf(shown, sizeof shown, "%02d:00 %s", evening > 12 ? evening - 12 : evening, evening < 12 ? "AM" : "PM");
  EXPECT_EQ(SettingsText(*app, "//EveningTime"), shown);

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "ProceedButton"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//NotificationSettingsPanel"}})));
  const auto times = FireTimes(*app);
  // Counted from the date alone, with 07:00 dropped: 2026-06-10 to 2029-06-10 is 1096 days because
  // of the leap day in 2028, and 96 days fewer is 2029-03-06.
  EXPECT_EQ(times.at(400), "2029-03-06T00:00:00") << "the morning off: 1000 days ahead";
  EXPECT_EQ(times.at(500), "2029-03-06T00:00:00");
  char today[32];
  std::snprintf(today, sizeof today, "2026-06-10T%02d:00:00", evening);
  EXPECT_EQ(times.at(800), today);
  // Neither choice touches this one, so it keeps its time on the same day through the
  // rescheduling.
  EXPECT_EQ(times.at(1000), "2026-06-10T14:00:00");
  // The preference holds the settings as a JSON text inside a string, so it has to be parsed a
  // second time.
  const json stored = json::parse(app->Send({{"cmd", "prefs"}}).at("prefs").at("AppUserSettings").get<std::string>());
  EXPECT_EQ(stored.at("notifications").at("isMorning"), 0);
  // Stored on 24 hours and without padding, unlike the text on the panel: 21 is kept as "21:0".
  EXPECT_EQ(stored.at("notifications").at("eveningTime"), std::to_string(evening) + ":0");
}

}  // namespace
