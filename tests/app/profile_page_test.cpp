#include "app/account/profile_page.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app_settings.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/core/scene.h"
#include "platform/system_browser.h"
#include "scene_test_fixture.h"

namespace {

using app::AppUserSettingsManager;
using app::ProfilePage;

class ProfilePageTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    platform::SystemBrowser::Reset();
  }

  ProfilePage& Open() {
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<AppUserSettingsManager>();
      auto* canvas = scene.AddRoot(engine::GameObject::Create("Canvas"));
      canvas->rect = engine::RectTransform::Stretch();
      ProfilePage::Template().Instantiate(canvas);
    });
    auto* page = engine::SceneManager::Find("Canvas/ProfilePage")->GetComponent<ProfilePage>();
    page->Show();
    Frames(40);
    return *page;
  }
};

TEST_F(ProfilePageTest, TheUserIdLineAppearsOnlyOnceSignedIn) {
  auto& page = Open();
  EXPECT_FALSE(page.UserId->gameObject()->ActiveSelf()) << "no user id line before sign-in";
  EXPECT_TRUE(page.AppId->text.starts_with("App copy id: ")) << page.AppId->text;
  EXPECT_EQ(page.AppVersion->text, std::string("App version: ") + app::settings::AppVersion);

  AppUserSettingsManager::Instance->data.inner_user_id = "device-7";
  AppUserSettingsManager::OnUserAuthStatusChanged.Invoke(true);
  EXPECT_TRUE(page.UserId->gameObject()->ActiveSelf());
  EXPECT_EQ(page.UserId->text, "App user id: device-7");
}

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
    ASSERT_TRUE(c.button->Click()) << c.address;
    EXPECT_EQ(platform::SystemBrowser::Opened().back(), c.address);
  }
  EXPECT_TRUE(platform::SystemBrowser::Opened().back().starts_with("mailto:"));
}

TEST_F(ProfilePageTest, TheLanguageChangeForgetsTheLanguageAndStartsAgain) {
  engine::SceneManager::Register("StartScene",
                                 [](engine::Scene& scene) { scene.AddRoot(engine::GameObject::Create("Start")); });
  app::PrefsService::SetLanguage("en");
  app::PrefsService::SetTranslationsVersion(4);
  auto& page = Open();
  ASSERT_TRUE(page.ChangeLanguageButton->Click());
  Frames(3);
  EXPECT_FALSE(app::PrefsService::GetLanguage().has_value());
  EXPECT_EQ(app::PrefsService::GetTranslationsVersion(), -1);
  EXPECT_EQ(engine::SceneManager::ActiveScene()->Name(), "StartScene");
}

}  // namespace
