// A phrase reminder as the user sets it: from the listening controls, the
// phrase on show is set as a reminder after the hours chosen on the panel's
// slider; it falls due that many hours later on the wall clock, and opening
// the application from it offers the phrase for sharing.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

// A failed lookup gives an empty object rather than null, because `value` on a null json throws;
// callers can therefore treat a missing node as one without text or children. When several nodes
// match the path, the first one is used.
json ReminderTree(AppProcess& app, const std::string& path) {
  const json answer = app.Send({{"cmd", "tree"}, {"path", path}});
  if (!answer.value("ok", false)) return json::object();
  return answer.at("tree").at(0);
}

// Walks depth first, a node's own text before those of its children, so the phrase is found at
// whatever depth a panel shows it. A node with neither key, such as the empty object of a failed
// lookup, adds nothing.
void CollectReminderTexts(const json& node, std::vector<std::string>& texts) {
  if (node.contains("text")) texts.push_back(node.at("text"));
  if (node.contains("children")) {
    for (const auto& c : node.at("children")) CollectReminderTexts(c, texts);
  }
}

std::string ReminderText(AppProcess& app, const std::string& path) {
  return ReminderTree(app, path).value("text", std::string());
}

bool AdvanceReminderUntil(AppProcess& app, const std::function<bool()>& done, double seconds = 15) {
  for (double spent = 0; spent <= seconds; spent += 0.25) {
    if (done()) return true;
    app.Send({{"cmd", "advance"}, {"seconds", 0.25}});
  }
  return done();
}

class PhraseReminderE2ETest : public AppFixture {};

TEST_F(PhraseReminderE2ETest, APhraseSetFromTheListeningComesBackAfterTheChosenHours) {
  StartServer();
  auto app = Launch();
  // The expected due time further down is built from this day and hour, the 10th at 10:00, so the
  // two must be changed together.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "clock"}, {"local", "2026-06-10T10:00:00"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", "//CategoryBlock"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//CategoryInfoPanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.8}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "Start listening"}})));
  ASSERT_TRUE(
      AdvanceReminderUntil(*app, [&] { return app->Call("listening").at("follower").value("isGameStarted", false); }));
  // The first listening's tutorial goes with the back key.
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//GamePlayTutorial"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//GamePlayTutorial"}})));

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "RemindPhraseButton"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//RemindPhrasePanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  const std::string phrase = ReminderText(*app, "//PhraseText");
  // ReminderText also returns an empty string for a missing node, and the phrase is the reference
  // for the notification and the share panel below.
  ASSERT_FALSE(phrase.empty());
  EXPECT_EQ(ReminderText(*app, "//TimerSplashText"), "01");
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "drag"}, {"path", "//ScheduleSlider"}, {"dx", 30}, {"dy", 0}})));
  const std::string shown = ReminderText(*app, "//TimerSplashText");
  // Checked before `std::stoi`, which throws on the empty text of a missing node. Two characters
  // also cap the hours at 99, which the due date relies on.
  ASSERT_EQ(shown.size(), 2u) << "two digits: " << shown;
  const int hours = std::stoi(shown);
  // The splash started at 01, so a larger number proves the drag moved the slider; otherwise the
  // due time could not tell a chosen value from the default.
  ASSERT_GT(hours, 1);
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "ScheduleButton"}})));

  json reminder;
  const json scheduled = app->Send({{"cmd", "notifications"}});
  for (const auto& n : scheduled.at("notifications")) {
    if (n.at("channel") == "regularChannel") reminder = n;
  }
  ASSERT_FALSE(reminder.empty()) << "the phrase reminder is scheduled: " << scheduled.dump();
  EXPECT_EQ(reminder.at("text"), phrase);
  EXPECT_GE(reminder.at("id").get<int>(), 10000);
  char due[32];
  // Whole days carry into the date: 5 hours give 15 / 24 = 0 and hour 15, so 2026-06-10T15:00,
  // while 20 hours give 30 / 24 = 1 and 30 % 24 = 6, so 2026-06-11T06:00. Even 99 hours only reach
  // the 14th, so the month never has to change.
  std::snprintf(due, sizeof due, "2026-06-%02dT%02d:00", 10 + (10 + hours) / 24, (10 + hours) % 24);
  // Sixteen characters cover the date, hour and minute; the seconds are left out of the
  // comparison.
  EXPECT_EQ(reminder.at("fireTime").get<std::string>().substr(0, 16), due) << "after the hours shown";

  // Half a minute past the due minute, so a reminder set for any of its first thirty seconds is
  // already behind the clock.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "clock"}, {"local", std::string(due) + ":30"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "advance"}, {"seconds", 2}})));
  const int id = reminder.at("id");
  const json after = app->Send({{"cmd", "notifications"}});
  for (const auto& n : after.at("notifications")) {
    if (n.at("id") == id) {
      EXPECT_EQ(n.at("status"), "delivered");
    }
  }
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "open-notification"}, {"id", id}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//ShareMessagePanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  std::vector<std::string> texts;
  CollectReminderTexts(ReminderTree(*app, "//ShareMessagePanel"), texts);
  EXPECT_NE(std::find(texts.begin(), texts.end(), phrase), texts.end()) << "the share panel shows the phrase";
}

}  // namespace
