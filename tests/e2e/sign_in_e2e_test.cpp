// Signing in as a user does it: a favourite marked while signed out, the profile page's sign-in
// button, Google's authorization page completed the way a browser completes it, the record
// registered on the server; then a second installation signed in to the same account with the
// same favourites, a restart that stays signed in, signing out, and the language change.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app_fixture.h"

namespace {

using nlohmann::json;
using testsupport::AppProcess;

constexpr const char* Profile = "Canvas/SafeArea/MainPages/PagesContainer/ProfilePage";

// The stored user record; empty while none has been written.
json Record(AppProcess& app) {
  const json prefs = app.Send({{"cmd", "prefs"}}).at("prefs");
  return prefs.contains("AppUserSettings") ? json::parse(prefs.at("AppUserSettings").get<std::string>())
                                           : json::object();
}

// Advances the application's clock until `done` holds. What is awaited may come over the network,
// which keeps the real clock, while the advances run as fast as the machine goes: it gives up only
// once `seconds` have passed on both clocks.
bool AdvanceSignInUntil(AppProcess& app, const std::function<bool()>& done, double seconds = 15, double step = 0.25) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (double spent = 0; spent <= seconds || std::chrono::steady_clock::now() < until; spent += step) {
    if (done()) return true;
    app.Send({{"cmd", "advance"}, {"seconds", step}});
  }
  return done();
}

bool Shown(AppProcess& app, const std::string& name) {
  return app.Send({{"cmd", "tree"}, {"path", "//" + name}}).value("ok", false);
}

class SignInE2ETest : public AppFixture {
 protected:
  // To the main scene with the welcome panel put away.
  std::unique_ptr<AppProcess> Start(const std::vector<std::string>& extraArgs = {}) {
    auto app = Launch(server.AppUrl(), server.CdnUrl(), extraArgs);
    EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//LanguagesSelectorPanel"}})));
    EXPECT_TRUE(Succeeded(app->Call("selectLanguage", {{"code", "en"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"scene", "MainScene"}})));
    // A new installation always greets: waiting for it a fixed while and going on without it let it
    // open later over the listening on a loaded machine.
    EXPECT_TRUE(Succeeded(app->WaitFor({{"object", "//WelcomePanel"}})));
    app->Send({{"cmd", "advance"}, {"seconds", 1}});
    EXPECT_TRUE(Succeeded(app->Send({{"cmd", "key"}, {"key", "back"}})));
    EXPECT_TRUE(Succeeded(app->WaitFor({{"gone", "//WelcomePanel"}})));
    return app;
  }

  // A listening of the first category, whose first shown phrase becomes a favourite.
  static void MarkAFavourite(AppProcess& app) {
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"path", "//CategoryBlock"}})));
    ASSERT_TRUE(Succeeded(app.WaitFor({{"object", "//CategoryInfoPanel"}})));
    app.Send({{"cmd", "advance"}, {"seconds", 0.8}});
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"text", "Start listening"}})));
    ASSERT_TRUE(
        AdvanceSignInUntil(app, [&] { return app.Call("listening").at("follower").value("isGameStarted", false); }));
    if (Succeeded(app.WaitFor({{"object", "//GamePlayTutorial"}}, 2))) {
      ASSERT_TRUE(Succeeded(app.Send({{"cmd", "key"}, {"key", "back"}})));
      ASSERT_TRUE(Succeeded(app.WaitFor({{"gone", "//GamePlayTutorial"}})));
    }
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"name", "FavoritesButton"}})));
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "key"}, {"key", "back"}})));
    ASSERT_TRUE(AdvanceSignInUntil(app, [&] { return app.Call("listening").at("follower").value("points", -1) == 0; }));
  }

  // From the profile page through Google's page to the panel closing.
  static void SignInOnTheProfilePage(AppProcess& app, const std::string& email) {
    // A listening just left may still be fading its controls out over the menu.
    ASSERT_TRUE(AdvanceSignInUntil(app, [&] {
      return app.Send({{"cmd", "tap"}, {"text", "Profile"}}).value("ok", false);
    }));
    ASSERT_TRUE(Succeeded(app.WaitFor({{"object", Profile}})));
    app.Send({{"cmd", "advance"}, {"seconds", 0.8}});
    EXPECT_FALSE(Shown(app, "UserId")) << "no user id before sign-in";
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"name", "AuthButton"}})));
    ASSERT_TRUE(Succeeded(app.WaitFor({{"object", "//AuthPanel"}})));
    app.Send({{"cmd", "advance"}, {"seconds", 0.8}});
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "tap"}, {"name", "LoginGoogleButton"}})));
    app.Send({{"cmd", "advance"}, {"seconds", 0.1}});
    ASSERT_TRUE(Succeeded(app.Send({{"cmd", "signin"}, {"provider", "google"}, {"email", email}, {"name", "Ann"}})));
    ASSERT_TRUE(Succeeded(app.WaitFor({{"gone", "//AuthPanel"}}, 20)));
    EXPECT_TRUE(Shown(app, "LogoutText")) << "the button offers to sign out";
  }
};

TEST_F(SignInE2ETest, SignedInOnOneDeviceTheSecondGetsTheSameFavourites) {
  StartServer();
  auto first = Start();
  ASSERT_NO_FATAL_FAILURE(MarkAFavourite(*first));
  const json favourites = Record(*first).at("favorites").at("phrases");
  ASSERT_EQ(favourites.size(), 1u);
  ASSERT_NO_FATAL_FAILURE(SignInOnTheProfilePage(*first, "ann@example.com"));
  const json record = Record(*first);
  EXPECT_FALSE(record.at("google_user_id").get<std::string>().empty());
  EXPECT_EQ(record.at("favorites").at("phrases"), favourites);
  EXPECT_TRUE(Shown(*first, "UserId"));
  ASSERT_EQ(first->Stop(), 0);

  // Another installation, the same account.
  auto second = Start({"--data-dir", (Root() / "second-device").string()});
  EXPECT_FALSE(Record(*second).contains("favorites")) << "a new installation has no favourites";
  ASSERT_NO_FATAL_FAILURE(SignInOnTheProfilePage(*second, "ann@example.com"));
  EXPECT_EQ(Record(*second).at("inner_user_id"), record.at("inner_user_id"));
  EXPECT_EQ(Record(*second).at("favorites").at("phrases"), favourites);
  ASSERT_EQ(second->Stop(), 0);

  // The first device again: still signed in, its ID token renewed silently at start.
  auto again = Launch();
  ASSERT_TRUE(Succeeded(again->WaitFor({{"scene", "MainScene"}})));
  ASSERT_TRUE(Succeeded(again->WaitFor({{"log", "The google sign-in is restored"}})));
  ASSERT_TRUE(Succeeded(again->Send({{"cmd", "tap"}, {"text", "Profile"}})));
  ASSERT_TRUE(Succeeded(again->WaitFor({{"object", Profile}})));
  EXPECT_TRUE(Shown(*again, "LogoutText"));

  // Signing out starts again at the start scene with the record of before the sign-in.
  ASSERT_TRUE(Succeeded(again->Send({{"cmd", "tap"}, {"name", "AuthButton"}})));
  ASSERT_TRUE(Succeeded(again->WaitFor({{"scene", "MainScene"}}, 20)));
  const json out = Record(*again);
  EXPECT_EQ(out.at("google_user_id"), "");
  EXPECT_EQ(out.at("favorites").at("phrases"), favourites);
  EXPECT_FALSE(std::filesystem::exists(DataDir() / "signin.secret"));

  // The language change on the profile page asks for a language again.
  if (Succeeded(again->WaitFor({{"object", "//WelcomePanel"}}, 2))) {
    again->Send({{"cmd", "advance"}, {"seconds", 1}});
    ASSERT_TRUE(Succeeded(again->Send({{"cmd", "key"}, {"key", "back"}})));
  }
  ASSERT_TRUE(Succeeded(again->Send({{"cmd", "tap"}, {"text", "Profile"}})));
  ASSERT_TRUE(Succeeded(again->WaitFor({{"object", Profile}})));
  again->Send({{"cmd", "advance"}, {"seconds", 0.8}});
  ASSERT_TRUE(Succeeded(again->Send({{"cmd", "tap"}, {"name", "ChangeLanguageButton"}})));
  EXPECT_TRUE(Succeeded(again->WaitFor({{"object", "//LanguagesSelectorPanel"}}, 20)));
  EXPECT_EQ(again->Stop(), 0);
}

}  // namespace
