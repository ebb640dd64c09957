/*
 * Checks the profile page and the about sheet by instantiating their real templates in a small
 * scene and then reading, clicking or measuring what is on them. Open() builds the scene, shows
 * the page and lets frames pass, so a test starts with a page that can be clicked. Effects are
 * observed from outside the page: the addresses recorded by SystemBrowser, the stored preferences
 * and the active scene. The last test works without Open(): it builds the about sheet once for
 * each translation file and compares the rectangles of its parts.
 */
#include "app/account/profile_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/account/about_app_panel.h"
#include "app/app_settings.h"
#include "app/content/data_service.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/panel_frame.h"
#include "engine/core/scene.h"
#include "engine/files/files.h"
#include "engine/render/text_measure.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "platform/system_browser.h"
#include "scene_test_fixture.h"

namespace {

using app::AppUserSettingsManager;
using app::ProfilePage;

class ProfilePageTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    // The record of opened addresses is reached through static functions and so outlives a single
    // test; it is reset before each one.
    platform::SystemBrowser::Reset();
  }

  // Returns the page as a reference into the loaded scene, so it must not be used after another
  // scene has replaced this one.
  ProfilePage& Open() {
    Load([](engine::Scene& scene) {
      // The page's user id line follows this manager's sign-in event, so the manager stands in the
      // scene before the page is instantiated.
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<AppUserSettingsManager>();
      auto* canvas = scene.AddRoot(engine::GameObject::Create("Canvas"));
      canvas->rect = engine::RectTransform::Stretch();
      ProfilePage::Template().Instantiate(canvas);
    });
    auto* page = engine::SceneManager::Find("Canvas/ProfilePage")->GetComponent<ProfilePage>();
    page->Show();
    // Frames have to run after Show() before the tests read or click the page.
    Frames(40);
    return *page;
  }
};

TEST_F(ProfilePageTest, TheUserIdLineAppearsOnlyOnceSignedIn) {
  auto& page = Open();
  EXPECT_FALSE(page.UserId->gameObject()->ActiveSelf()) << "no user id line before sign-in";
  EXPECT_TRUE(page.AppId->text.starts_with("App copy id: ")) << page.AppId->text;
  EXPECT_EQ(page.AppVersion->text, std::string("App version: ") + app::settings::AppVersion);

  // The id is set before the event is raised, because the event carries just the yes or no; the
  // text of the line has to come from the record.
  AppUserSettingsManager::Instance->data.inner_user_id = "device-7";
  AppUserSettingsManager::OnUserAuthStatusChanged.Invoke(true);
  EXPECT_TRUE(page.UserId->gameObject()->ActiveSelf());
  EXPECT_EQ(page.UserId->text, "App user id: device-7");
}

// Each button is paired with the full address it should open, built from the same settings the
// application uses, so a new site address needs no change here.
TEST_F(ProfilePageTest, TheSupportAndLegalButtonsOpenTheirAddresses) {
  auto& page = Open();
  const std::string site = app::settings::WebSiteBase;
  const struct {
    engine::Button* button;
    std::string address;
  } cases[] = {
      {page.TermsButton, site + "/terms"},
      {page.PrivacyButton, site + "/policy"},
      {page.TelegramButton, app::settings::SupportChat},
      {page.EmailButton, platform::SystemBrowser::MailTo(app::settings::SupportEmail, "Affirmation(Support)")},
  };
  for (const auto& c : cases) {
    // A refused click ends the test here, since the last recorded address would then belong to an
    // earlier button, or the list would be empty.
    ASSERT_TRUE(c.button->Click()) << c.address;
    EXPECT_EQ(platform::SystemBrowser::Opened().back(), c.address);
  }
  EXPECT_TRUE(platform::SystemBrowser::Opened().back().starts_with("mailto:"));
}

TEST_F(ProfilePageTest, TheLanguageChangeForgetsTheLanguageAndStartsAgain) {
  engine::SceneManager::Register("StartScene",
                                 [](engine::Scene& scene) { scene.AddRoot(engine::GameObject::Create("Start")); });
  app::PrefsService::SetLanguage("en");
  // A version other than the absent value -1, so the check below can tell that it was dropped
  // together with the language.
  app::PrefsService::SetTranslationsVersion(4);
  auto& page = Open();
  ASSERT_TRUE(page.ChangeLanguageButton->Click());
  // The click does not have to change the scene at once; these frames let the change take place
  // before the active scene is read.
  Frames(3);
  EXPECT_FALSE(app::PrefsService::GetLanguage().has_value());
  EXPECT_EQ(app::PrefsService::GetTranslationsVersion(), -1);
  EXPECT_EQ(engine::SceneManager::ActiveScene()->Name(), "StartScene");
}

// The about sheet's parts lie one below another, however long a language makes its text.
TEST_F(ProfilePageTest, TheAboutSheetsPartsLieOneBelowAnotherInEveryShippedLanguage) {
  // The sheet takes its texts from the global instance, so a local registry is installed there for
  // the length of the test.
  app::DataService registry;
  app::DataService::Instance = &registry;
  const std::string source = ORVESSA_CONTENT_SOURCE_DIR;
  int languages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(source)) {
    const auto file = entry.path() / "translations.json";
    // Entries without a translation file are skipped and not counted as languages.
    if (!std::filesystem::exists(file)) continue;
    ++languages;
    SCOPED_TRACE(entry.path().filename().string());
    registry.SetTranslationsObject(engine::ReadFile(file.string()));
    // A new scene for each language, so the sheet is built after its texts were set and nothing of
    // the previous language remains.
    Load([](engine::Scene& scene) {
      auto* canvas = scene.AddRoot(engine::GameObject::Create("Canvas"));
      canvas->rect = engine::RectTransform::Stretch();
      canvas->AddComponent<engine::Canvas>();
      app::AboutAppPanel::Template().Instantiate(canvas);
    });
    Frames(2);
    auto* panel = engine::SceneManager::Find("Canvas/AboutAppPanel");
    ASSERT_NE(panel, nullptr);
    // Rectangles are compared in canvas units, so parts can be compared with the sheet and with
    // each other whatever their own anchors are.
    const auto sheet = engine::Layout::CanvasRectOf(*app::PanelFrame::Content(*panel));
    std::vector<std::pair<std::string, engine::Rect>> parts;
    // The order of this list is the expected order from top to bottom; a new part of the sheet has
    // to be inserted at its place.
    for (const char* name : {"AppName", "AppVersion", "TextScroll", "TermsButton", "PrivacyButton"}) {
      auto* part = app::PanelFrame::Content(*panel)->FindChild(name);
      ASSERT_NE(part, nullptr) << name;
      parts.emplace_back(name, engine::Layout::CanvasRectOf(*part));
    }
    // Canvas units run upwards: each part's top is at or below the bottom of the one before.
    for (std::size_t i = 1; i < parts.size(); ++i) {
      // For example, with the part above ending at y 100, a part at y 60 with height 40 has its
      // top at 100 and passes, while height 41 would overlap by one unit.
      EXPECT_LE(parts[i].second.y + parts[i].second.height, parts[i - 1].second.y)
          << parts[i].first << " overlaps " << parts[i - 1].first;
    }
    EXPECT_GE(parts.back().second.y, sheet.y) << "the last link stays on the sheet";
    auto* text = panel->Find("Card/Content/TextScroll/TextContent/Text")->GetComponent<engine::Text>();
    const auto area = engine::Layout::CanvasRectOf(*text->gameObject());
    // The text is measured wrapped at the width of its own area. If it came out taller than that
    // area, its end could not be reached by scrolling.
    EXPECT_LE(engine::MeasureText(text->text, text->fontSize, area.width).y, area.height) << "the whole text scrolls";
  }
  // Guards the loop itself: with a wrong or empty source folder it would check nothing and still
  // pass.
  EXPECT_GE(languages, 2);
  // The registry dies with this function, so the global pointer is cleared first.
  app::DataService::Instance = nullptr;
}

}  // namespace
