// A background picture as a user chooses one: the settings page's picture
// panel, the previews downloaded from the stand-in server as archives, one
// chosen and shown behind the screens, and found again after a restart.
#include <filesystem>
#include <functional>
#include <string>

#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

// Drives the running app with JSON commands and judges it by its object tree, its saved
// preferences and the files in the data folder. The helpers ask for a new tree on every call, so a
// condition has to be polled while virtual time is advanced. The test launches the app twice: the
// first run downloads, chooses and saves, and the second, started with the server stopped, has to
// show the same picture path without any further choice.
constexpr const char* Chosen = "night_sky";

// The condition is checked before each step and once more after the last, so one that already
// holds costs no virtual time. With the defaults, spent runs from 0 to 15 inclusive, which is 61
// steps or up to 15.25 seconds.
bool AdvanceUntil(AppProcess& app, const std::function<bool()>& done, double seconds = 15, double step = 0.25) {
  for (double spent = 0; spent <= seconds; spent += step) {
    if (done()) return true;
    app.Send({{"cmd", "advance"}, {"seconds", step}});
  }
  return done();
}

// Returns the first match only, or a null json when the command fails, so is_object() on the
// result tells whether the object was found.
json PictureTree(AppProcess& app, const std::string& path) {
  const json answer = app.Send({{"cmd", "tree"}, {"path", path}});
  return answer.value("ok", false) ? answer.at("tree").at(0) : json();
}

// Looks at direct children only and accepts the null of a failed lookup. The result points into
// node, so it must not outlive that tree; PreviewOf keeps the tree in a local for this reason.
const json* Child(const json& node, const std::string& name) {
  if (!node.is_object()) return nullptr;
  for (const auto& c : node.at("children")) {
    if (c.at("name") == name) return &c;
  }
  return nullptr;
}

// The preview's picture once it is shown, empty before.
std::string PreviewOf(AppProcess& app, const std::string& name) {
  const json item = PictureTree(app, "//ImageItem-" + name);
  const json* preview = Child(item, "PreviewImage");
  return preview ? preview->value("picture", "") : "";
}

bool Marked(AppProcess& app, const std::string& name) {
  // The temporary tree lives until the end of this expression, long enough for the pointer to
  // become a bool.
  return Child(PictureTree(app, "//ImageItem-" + name), "selectedImage");
}

json Landscape(AppProcess& app) { return PictureTree(app, "Canvas/Landscape"); }
bool LandscapeShown(AppProcess& app) {
  const json landscape = Landscape(app);
  // Full opacity is required, so a picture still fading in does not count. value() throws on a
  // null json, so the landscape object has to be found even while it is inactive.
  return landscape.value("active", false) && landscape.value("opacity", 0.0) >= 1.0;
}

class BackgroundPictureE2ETest : public AppFixture {};

TEST_F(BackgroundPictureE2ETest, APictureChosenInTheSettingsIsShownBehindTheScreensAndFoundAgainAfterARestart) {
  StartServer();
  CompleteFirstStart();
  ASSERT_FALSE(HasFailure());
  const std::filesystem::path pictures = DataDir() / "pictures";

  auto app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor({{"scene", "MainScene"}})));
  // The fallback is true so that a missing field fails the check instead of passing as inactive.
  EXPECT_FALSE(Landscape(*app).value("active", true)) << "the drawn sky at first";
  // A new user is offered the questionnaire first.
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 1}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "MenuButton"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"text", "Settings"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//Settings"}})));
  app->Send({{"cmd", "advance"}, {"seconds", 0.6}});
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", "changeImageButton"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"object", "//BackgroundImagePanel"}})));

  // The default and every picture but the last, each downloaded and unpacked.
  const std::string shown[] = {"mountain_dawn", "lavender_field", "night_sky",
                               "sea_mist",      "autumn_forest",  "desert_dunes"};
  ASSERT_TRUE(AdvanceUntil(*app, [&] {
    for (const auto& name : shown) {
      if (PreviewOf(*app, name).empty()) return false;
    }
    return true;
  }));
  EXPECT_TRUE(PictureTree(*app, "//ImageItem-default").is_object());
  EXPECT_FALSE(PictureTree(*app, "//ImageItem-aurora_glow").is_object()) << "the last picture is left out";
  for (const auto& name : shown) {
    // The preview's picture is compared as a local path, which ties what is shown to the unpacked
    // file.
    EXPECT_EQ(PreviewOf(*app, name), (pictures / (name + "-preview.jpg")).string());
    EXPECT_TRUE(std::filesystem::exists(pictures / (name + ".jpg"))) << name;
    EXPECT_FALSE(std::filesystem::exists(pictures / (name + ".zip"))) << name;
  }

  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "tap"}, {"name", std::string("ImageItem-") + Chosen}})));
  const std::string full = (pictures / (std::string(Chosen) + ".jpg")).string();
  ASSERT_TRUE(AdvanceUntil(
      *app, [&] { return LandscapeShown(*app); }, 5, 0.1));
  EXPECT_EQ(Landscape(*app).value("picture", ""), full);
  EXPECT_TRUE(Marked(*app, Chosen));

  // The back key closes both panels; the settings page saves the choice as it closes.
  ASSERT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//BackgroundImagePanel"}})));
  ASSERT_TRUE(Succeeded(app->WaitFor({{"gone", "//Settings"}})));
  // The preference holds its record as a string of JSON, hence the second parse.
  const json record = json::parse(app->Send({{"cmd", "prefs"}}).at("prefs").at("AppUserSettings").get<std::string>());
  // Only the ending is compared, as the start of the address depends on the server.
  EXPECT_TRUE(record.at("settings")
                  .at("selectedPictureUrl")
                  .get<std::string>()
                  .ends_with("/assets/pictures/" + std::string(Chosen) + ".jpg"))
      << record.at("settings");
  ASSERT_EQ(app->Stop(), 0) << app->Log();

  // Offline, from the pictures folder alone.
  server.Stop();
  // The settings page is not opened in this run, so the picture can only come from the saved
  // choice.
  app = Launch();
  ASSERT_TRUE(Succeeded(app->WaitFor({{"scene", "MainScene"}}, 30)));
  ASSERT_TRUE(AdvanceUntil(
      *app, [&] { return LandscapeShown(*app); }, 5, 0.1));
  EXPECT_EQ(Landscape(*app).value("picture", ""), full);
  ASSERT_EQ(app->Stop(), 0) << app->Log();
}

}  // namespace
