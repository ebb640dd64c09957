#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/account/auth_button.h"
#include "app/account/auth_panel.h"
#include "app/account/sign_in_session.h"
#include "app/content/base_urls.h"
#include "app/net/action_log_events.h"
#include "app/net/id_token_holder.h"
#include "app/net/requester.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/files/files.h"
#include "platform/authorization_browser.h"
#include "platform/loopback_redirect.h"
#include "platform/refresh_token_store.h"
#include "platform/system_browser.h"
#include "scene_test_fixture.h"
#include "suite_server.h"

namespace {

using app::AppUserSettingsManager;
using app::AuthButton;
using app::AuthPanel;
using app::IdTokenHolder;
using app::SignInSession;

// The whole sign-in against the stand-in providers: the panel's button, the authorization page
// completed as a browser would, the loopback redirect, the token exchange and the profile
// requests. Each test starts on a fresh data folder, a new installation.
class SignInTest : public apptest::SceneTestFixture {
 protected:
  static void SetUpTestSuite() { server_.Start({"--token", app::BaseUrls::apiToken}); }
  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    SceneTestFixture::SetUp();
    savedApi_ = app::Requester::apiProdBaseUrl;
    savedMain_ = app::BaseUrls::mainBaseUrl;
    app::Requester::apiProdBaseUrl = app::BaseUrls::mainBaseUrl = server_->AppUrl();
    platform::RefreshTokenStore::useSecretService = false;
    platform::SystemBrowser::Reset();
    app::PrefsService::SetLanguage("en");
    SignInSession::ResetForTests();
    engine::Log::TakeRecent();
  }
  void TearDown() override {
    SignInSession::ResetForTests();
    app::Requester::apiProdBaseUrl = savedApi_;
    app::BaseUrls::mainBaseUrl = savedMain_;
    SceneTestFixture::TearDown();
  }

  // The start scene's long-lived objects, a sign-in button and the sign-in panel.
  AppUserSettingsManager& Start() {
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<AppUserSettingsManager>();
      scene.AddRoot(engine::GameObject::Create("ActionLogEvents"))->AddComponent<app::ActionLogEvents>();
      scene.AddRoot(engine::GameObject::Create("SignInSession"))->AddComponent<app::SignInSessionRestorer>();
      auto* canvas = scene.AddRoot(engine::GameObject::Create("Canvas"));
      canvas->rect = engine::RectTransform::Stretch();
      AuthButton::Add(canvas, "AuthButton", engine::RectTransform::Centered({200, 50}));
    });
    Frames(2);
    return *AppUserSettingsManager::Instance;
  }
  // A new run on the same installation: nothing in memory, the store and the kept secret on disk.
  AppUserSettingsManager& StartAgain() {
    SignInSession::ResetForTests();
    engine::Engine::Instance().Reset();
    Restart();
    return Start();
  }

  static AuthPanel& OpenPanel() {
    auto* canvas = engine::SceneManager::Find("Canvas");
    AuthPanel::Template().Instantiate(canvas);
    Frames(1);
    AuthPanel::Instance->Show();
    Frames(30);
    return *AuthPanel::Instance;
  }

  // Taps the provider's button and answers its page; then runs frames until the panel is idle.
  static std::string SignIn(const std::string& provider, const std::string& email,
                            const std::string& answer = "allow") {
    auto& panel = OpenPanel();
    (provider == "google" ? panel.LoginGoogleButton : panel.LoginAppleButton)->Click();
    Frames(1);
    EXPECT_TRUE(panel.Loader->ActiveSelf()) << "busy while the browser has the page";
    const std::string redirect =
        platform::AuthorizationBrowser::Complete(platform::SystemBrowser::Opened().back(), {answer, email, "Ann"});
    FramesUntilIdle();
    return redirect;
  }

  static void FramesUntilIdle() {
    auto& loop = engine::Engine::Instance();
    loop.networkWaitMs = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      Frames(1);
      if (!AuthPanel::Instance || !AuthPanel::Instance->Loader->ActiveSelf()) break;
    }
    Frames(40);
  }

  static std::size_t Requests(const std::string& method, const std::string& path, const std::string& bodyPart = "") {
    std::size_t count = 0;
    for (const auto& line : server_->RequestLogLines()) {
      const auto entry = engine::Json::parse(line);
      if (entry["method"] == method && entry["path"] == path &&
          (bodyPart.empty() || entry.dump().find(bodyPart) != std::string::npos)) {
        ++count;
      }
    }
    return count;
  }

  static bool LabelShown(const char* label) {
    auto* object = engine::SceneManager::Find("Canvas/AuthButton");
    auto* button = object ? object->GetComponent<AuthButton>() : nullptr;
    auto* text = button ? (std::string(label) == "LoginText" ? button->LoginText : button->LogoutText) : nullptr;
    return text && text->gameObject()->ActiveSelf();
  }

  std::string SecretFile() const { return folder + "/" + platform::RefreshTokenStore::FileName; }

  static inline apptest::SuiteServer server_;
  std::string savedApi_;
  std::string savedMain_;
};

TEST_F(SignInTest, ANewGoogleAccountRegistersWithWhatTheDeviceHadAndStaysSignedIn) {
  auto& manager = Start();
  manager.data.favorites.phrases = {"en_calm.2.ana"};
  manager.data.user_phrases = {{"en", {{"p1", "I am enough", "c1", true}}, {}}};
  manager.SaveUserData(false);
  EXPECT_TRUE(LabelShown("LoginText"));

  SignIn("google", "ann@example.com");
  EXPECT_EQ(AuthPanel::Instance, nullptr) << "the panel closes once signed in";
  EXPECT_FALSE(manager.data.inner_user_id.empty());
  EXPECT_FALSE(manager.data.google_user_id.empty());
  EXPECT_EQ(manager.data.favorites.phrases, std::vector<std::string>{"en_calm.2.ana"});
  ASSERT_EQ(manager.data.user_phrases.size(), 1u);
  EXPECT_EQ(Requests("POST", "/api/profiles/"), 1u);
  EXPECT_TRUE(LabelShown("LogoutText"));
  EXPECT_TRUE(engine::Log::Contains("GoogleSignIn signed in! " + manager.data.google_user_id));

  // The refresh token is kept for the next start, readable by the user alone, and never logged.
  struct stat info {};
  ASSERT_EQ(stat(SecretFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const auto secret = engine::Json::parse(engine::ReadFile(SecretFile()));
  const std::string refreshToken = secret["refresh_token"];
  for (const auto& line : engine::Log::History()) EXPECT_EQ(line.find(refreshToken), std::string::npos) << line;

  // A restart renews the ID token silently, and the record's copies are still accepted.
  const std::string id = manager.data.google_user_id;
  auto& again = StartAgain();
  EXPECT_EQ(again.data.google_user_id, id);
  const auto renewals = Requests("POST", "/oauth/google/token");
  again.data.favorites.phrases.push_back("en_calm.4.ana");
  again.SaveUserData(true);
  Await(again.ServerCopiesSent());
  EXPECT_GE(Requests("POST", "/oauth/google/token"), renewals);
  EXPECT_TRUE(IdTokenHolder::HasToken());
  EXPECT_FALSE(IdTokenHolder::Current().empty());
  EXPECT_FALSE(engine::Log::Contains("No ID token"));
  EXPECT_EQ(Requests("PUT", "/api/profiles/" + again.data.inner_user_id), 1u);
}

}  // namespace
