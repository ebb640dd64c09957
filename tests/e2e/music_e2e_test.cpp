// Music as a new user meets it: the main page's teaser, the menu's music page with
// every track's picture, a track opened, played and seeked with the finger,
// made the background music of listenings, and closed.
#include <string>

#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

constexpr const char* Player = "//MusicListeningPanel";
constexpr const char* MenuMusic = "Canvas/SafeArea/BottomMenu/Bar/Music";
constexpr const char* PlayerClose = "Canvas/SafeArea/PagePanelsWrapper/MusicListeningPanel/Card/CloseButton";

json Music(AppProcess& app) { return app.Call("sounds").at("music"); }

int Gets(const std::vector<AppFixture::Request>& requests, const std::string& path) {
  int count = 0;
  for (const auto& r : requests) count += r.method == "GET" && r.path == path;
  return count;
}

class MusicE2ETest : public AppFixture {};

TEST_F(MusicE2ETest, ATrackIsPlayedSeekedAndMadeTheBackgroundMusic) {
  StartServer();
  const std::size_t mark = RequestMark();
  auto app = Launch(server.AppUrl(), server.CdnUrl());
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"text", "Rain on Leaves"}}))) << "the teaser's second track";
  app->Send({{"cmd", "advance"}, {"seconds", 2}});

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", MenuMusic}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//MusicPage"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"text", "Starlit Lullaby"}}, 10))) << "every track, after the page's pause";
  app->Send({{"cmd", "advance"}, {"seconds", 2}});
  EXPECT_TRUE(Succeeded(app->Send({{"cmd", "redraw-check"}, {"frames", 10}}))) << "the list with its pictures";
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "Rain on Leaves"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", Player}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"text", "02:00"}}, 20))) << "plays, with its length shown";
  const json playing = Music(*app);
  EXPECT_TRUE(playing.at("playing").get<bool>());
  EXPECT_NEAR(playing.at("length").get<double>(), 120, 1);
  EXPECT_LT(playing.at("time").get<double>(), 5);
  EXPECT_TRUE(Succeeded(app->Send({{"cmd", "redraw-check"}, {"frames", 30}})))
      << "the player, its ring and pulse moving";

  // The finger presses the bar's middle (60 s) and moves a quarter of it back to about 30 s:
  // the track follows 0.4 s after the release, a second before where the bar rests.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "drag"}, {"name", "Seeker"}, {"dx", -101}, {"seconds", 0.3}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.2}});
  EXPECT_LT(Music(*app).at("time").get<double>(), 5) << "not before the finger has rested";
  app->Send({{"cmd", "advance"}, {"seconds", 0.3}});
  const json seeked = Music(*app);
  EXPECT_NEAR(seeked.at("time").get<double>(), 29, 1.5) << "moved within the streamed track";
  EXPECT_TRUE(seeked.at("playing").get<bool>()) << "and still playing, not restarted";

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "DefaultMelodyButton"}})));
  const json prefs = app->Send({{"cmd", "prefs"}}).at("prefs");
  EXPECT_EQ(prefs.value("v7_selectedMusicUrl", ""), server.CdnUrl() + "/assets/music/rain_on_leaves.mp3");

  const int exits = prefs.value("v7_categoryExitCount", 0);
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", PlayerClose}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", Player}})));
  EXPECT_FALSE(Music(*app).at("playing").get<bool>()) << "closing the player stops the music";
  EXPECT_EQ(app->Send({{"cmd", "prefs"}}).at("prefs").value("v7_categoryExitCount", 0), exits + 1);

  // Another page chosen in the menu while a player is open: the player goes with the page it lay on.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "Rain on Leaves"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", Player}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", "Canvas/SafeArea/BottomMenu/Bar/Articles"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//ArticlesPage"}})));
  EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", Player}}, 2))) << "not left over the articles";
  EXPECT_FALSE(Music(*app).at("playing").get<bool>());

  // The teaser, the list and the player all showed this picture: it was fetched once.
  const auto requests = RequestsSince(mark);
  EXPECT_EQ(Gets(requests, "/assets/music/rain_on_leaves.jpg"), 1);
  EXPECT_EQ(Gets(requests, "/assets/music/rain_on_leaves.mp3"), 1);
  EXPECT_TRUE(std::filesystem::exists(DataDir() / "musicImage" / "starlit_lullaby.jpg"));
  EXPECT_EQ(app->Stop(), 0) << app->Log();
}

}  // namespace
