// A talk as a new user meets it: the Mentor page with the cards and the count
// of listeners, a talk's information panel, its voice pack fetched on the
// start, every passage heard in turn with the screen held awake, and the close
// counted as a listening's exit.
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

json TalksTree(AppProcess& app, const std::string& path) {
  const json answer = app.Send({{"cmd", "tree"}, {"path", path}});
  if (!answer.value("ok", false)) return json::object();
  return answer.at("tree").at(0);
}

std::string TalksText(AppProcess& app, const std::string& path) {
  return TalksTree(app, path).value("text", std::string());
}

bool Active(AppProcess& app, const std::string& path) { return TalksTree(app, path).value("active", false); }

bool Awake(AppProcess& app) { return app.Call("screenAwake").value("awake", false); }

class TalksE2ETest : public AppFixture {};

TEST_F(TalksE2ETest, ATalkIsPlayedThroughWithItsPackDownloadedAndItsCloseCountsAnExit) {
  StartServer();
  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));

  // The page: the cards after their short wait, and the count of people listening.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "Mentor"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//PsychologyItem"}}, 10)));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"text", "0"}}, 10)));
  EXPECT_TRUE(Active(*app, "//ListenersCount")) << "nobody else listens on this server yet";
  EXPECT_FALSE(Active(*app, "//PsychologyEmptyMessage"));

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "PsychologyItem"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//PsychologistInfoPanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  EXPECT_EQ(TalksText(*app, "//Session"), "15 min");
  const auto mark = RequestMark();
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "StartButton"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//PsychologistListeningPanel"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//PsychologistInfoPanel"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"log", "Audio was unzipped into folder"}}, 20)));
  const auto requests = RequestsSince(mark);
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const Request& r) {
    return r.path.ends_with("/assets/voicesMp3/en_talk_anxiety_laura.zip") && r.status == 200;
  })) << "the talk's voice pack";
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "Audio" / "en_talk_anxiety_laura" / (std::to_string(i) + ".mp3")));
  }

  // Every passage in turn, each while its sound plays, the screen awake all along.
  std::vector<std::string> passages;
  for (int step = 0; step < 1000 && passages.size() < 10; ++step) {
    app->Send({{"cmd", "advance"}, {"seconds", 0.5}});
    const std::string shown = TalksText(*app, "//PassageText");
    if (passages.empty() || passages.back() != shown) {
      passages.push_back(shown);
      EXPECT_TRUE(app->Call("sounds").at("phrase").value("playing", false)) << shown;
      EXPECT_TRUE(Awake(*app)) << shown;
    }
  }
  ASSERT_EQ(passages.size(), 10u);
  EXPECT_EQ(passages.front().rfind("Welcome.", 0), 0u) << passages.front();
  EXPECT_EQ(passages.back().rfind("Take one more slow breath.", 0), 0u) << passages.back();
  EXPECT_EQ(TalksText(*app, "//ListenersCount"), "1") << "this run's start is counted";

  // After the last passage and its pause the talk rests, paused, back at its start.
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//PlayState"}}, 60)));
  EXPECT_FALSE(Awake(*app));

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//PsychologistListeningPanel"}})));
  EXPECT_EQ(app->Send({{"cmd", "prefs"}}).at("prefs").value("v7_categoryExitCount", 0), 1);
  EXPECT_FALSE(app->Call("sounds").at("music").value("playing", true)) << "the talk's music stops with it";
  EXPECT_EQ(app->Stop(), 0);
}

}  // namespace
