// The real screens drawn by repainting only what changed, frame after frame,
// beside the same frames drawn whole: a change the repaint missed would leave
// a stale part on the screen, and shows here as a frame that differs.
#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

class RedrawE2ETest : public AppFixture {
 protected:
  // Frames drawn both ways; the answer counts those repainted at all and those repainted in part.
  static json Check(AppProcess& app, int frames) {
    return app.Send({{"cmd", "redraw-check"}, {"frames", frames}}, std::chrono::seconds(60));
  }
};

TEST_F(RedrawE2ETest, RepaintsMatchWholeFramesOnTheSelectorTheMainPageAndAListening) {
  StartServer();
  auto app = Launch();
  // The selector fading in over the start screen, then at rest.
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
  const json selector = Check(*app, 90);
  ASSERT_TRUE(Succeeded(selector)) << selector.dump();

  // The main page opening, the welcome panel fading in and away, the page at rest.
  ASSERT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
  const json opening = Check(*app, 150);
  ASSERT_TRUE(Succeeded(opening)) << opening.dump();
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  const json main = Check(*app, 150);
  ASSERT_TRUE(Succeeded(main)) << main.dump();
  const json rest = Check(*app, 30);
  ASSERT_TRUE(Succeeded(rest)) << rest.dump();
  EXPECT_EQ(rest.at("repainted"), 1) << "a page at rest is drawn once, then left as it is: " << rest.dump();

  // Into a listening: the sheet, the marker's flight over the field, the landing, autoplay.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"path", "//CategoryBlock"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//CategoryInfoPanel"}})));
  const json sheet = Check(*app, 60);
  ASSERT_TRUE(Succeeded(sheet)) << sheet.dump();
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "Start listening"}})));
  const json flight = Check(*app, 400);
  ASSERT_TRUE(Succeeded(flight)) << flight.dump();
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//GamePlayTutorial"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  const json tutorial = Check(*app, 60);
  ASSERT_TRUE(Succeeded(tutorial)) << tutorial.dump();
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//GamePlayTutorial"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "PlayStopButton"}})));
  const json autoplay = Check(*app, 300);
  ASSERT_TRUE(Succeeded(autoplay)) << autoplay.dump();
  EXPECT_GT(autoplay.at("repainted").get<int>(), 0) << "a listening moves";
}

}  // namespace
