/*
 * Runs sign-in, advice and action-report requests against a local server and checks both sides:
 * the user record and log here, the stored profiles and reports there. Set-up points the client's
 * base address at that server and tear-down puts the old one back. A sign-in test gets an identity
 * from the server's /dev/identity/token route, keeps its token in IdTokenHolder and then calls the
 * login code, which updates the settings manager's record. Reports are not awaited, so tests poll
 * the server's /__actions route or run frames until a log line appears.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "../support/closed_port.h"
#include "app/app_settings.h"
#include "app/content/base_urls.h"
#include "app/net/action_log_events.h"
#include "app/net/advertising_id_helper.h"
#include "app/net/api_requests.h"
#include "app/net/auth_requests_service.h"
#include "app/net/id_token_holder.h"
#include "app/net/requester.h"
#include "app/net/user_identity.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/util/json_record.h"
#include "platform/native_player.h"
#include "platform/permissions.h"
#include "scene_test_fixture.h"
#include "suite_server.h"

namespace {

using app::ActionLogEvents;
using app::ActionType;
using app::ApiRequests;
using app::AppUserSettingsManager;
using app::AuthRequestsService;
using app::IdTokenHolder;
using app::PrefsService;
using app::Requester;
using app::SignInType;

// What one sign-in yields: the id is used to look up or register a profile, the token has to be
// kept in IdTokenHolder for those requests to be accepted.
struct Identity {
  std::string id;
  std::string token;
};

// Accepts lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12. regex_match must cover the
// whole text, so braces or spaces around it make the check fail.
bool IsGuid(const std::string& text) {
  return std::regex_match(text, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
}

// The real stand-in server for the suite: its profiles, advice and action log, read back through its
// loopback-only routes. Each test starts on a fresh data folder, so it is a new installation.
class ServerApiTest : public apptest::SceneTestFixture {
 protected:
  static void SetUpTestSuite() { server_.Start({"--token", app::BaseUrls::apiToken}); }
  static void TearDownTestSuite() { server_.Stop(); }

  // The base set-up comes first because it prepares the preference store that SetLanguage writes
  // to. The old address is saved before it is replaced.
  void SetUp() override {
    SceneTestFixture::SetUp();
    savedBaseUrl_ = Requester::apiProdBaseUrl;
    Requester::apiProdBaseUrl = server_->AppUrl();
    PrefsService::SetLanguage("en");
    // The server outlives a single test. Without this delete, Actions(count) could be satisfied by
    // reports left from an earlier one.
    Await(Requester::Send(server_->AppUrl() + "/__actions", app::FormData{}, "DELETE"));
    // The result is dropped on purpose: messages logged during set-up must not show up in
    // ErrorsLogged.
    engine::Log::TakeRecent();
  }
  // The address, the kept token, the platform and the permissions are static state and would
  // otherwise reach the next test. The base class is torn down last, in the reverse order of
  // SetUp.
  void TearDown() override {
    Requester::apiProdBaseUrl = savedBaseUrl_;
    IdTokenHolder::Forget();
    platform::SetCurrentPlatform(platform::RuntimePlatform::Other);
    platform::Permissions::Reset();
    SceneTestFixture::TearDown();
  }

  // The long-lived objects of the start scene that these requests use.
  AppUserSettingsManager& Start() {
    // Both components are reached through static instances. Load runs a frame after loading the
    // scene, and only then are those instances used.
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<AppUserSettingsManager>();
      scene.AddRoot(engine::GameObject::Create("ActionLogEvents"))->AddComponent<ActionLogEvents>();
    });
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_NE(ActionLogEvents::instance, nullptr);
    return *AppUserSettingsManager::Instance;
  }
  // A new run of the application on the same installation.
  AppUserSettingsManager& StartAgain() {
    // The engine is reset before the fixture restarts and the scene is loaded anew. Tests rely on
    // what survives this: the device id stays the same while the session id changes.
    engine::Engine::Instance().Reset();
    Restart();
    return Start();
  }

  // A federated sign-in as the identity provider answers it; its ID token is kept for the requests.
  static Identity SignInAs(const std::string& provider, const std::string& email, const std::string& expiresIn = "") {
    app::FormData form = {{"provider", provider}, {"email", email}, {"name", "Ann"}};
    // An empty expiresIn leaves the field out and the lifetime to the server; "-5" asks for a
    // token that has already expired.
    if (!expiresIn.empty()) form.emplace_back("expires_in", expiresIn);
    const auto answer =
        engine::Json::parse(Await(Requester::Send(server_->AppUrl() + "/dev/identity/token", form, "POST")));
    return {answer["id"], answer["id_token"]};
  }

  // The reports the server has stored, once there are at least `count`.
  static engine::Json Actions(std::size_t count) {
    // Measured on the real clock, because the server does not follow the fixture's virtual time.
    // After ten seconds the list is returned however short it is, so callers check its size before
    // indexing. A count of 0 returns after one read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      auto actions = engine::Json::parse(Await(Requester::GetData(server_->AppUrl() + "/__actions")))["actions"];
      if (actions.size() >= count || std::chrono::steady_clock::now() > deadline) return actions;
    }
  }

  // Gives up silently after ten seconds, so the caller still has to check that the text was
  // logged.
  static void FramesUntilLogged(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!engine::Log::Contains(text) && std::chrono::steady_clock::now() < deadline) Frames(1);
  }

  // Counts requests whose method is POST and whose path is exactly /api/profiles/, which leaves
  // out lookups. The log covers the whole suite, so only the difference between two calls says
  // anything about one test.
  static std::size_t Registrations() {
    std::size_t count = 0;
    for (const auto& line : server_->RequestLogLines()) {
      const auto entry = engine::Json::parse(line);
      if (entry["method"] == "POST" && entry["path"] == "/api/profiles/") ++count;
    }
    return count;
  }

  // An error line is recognised by the red colour tag at its start. TakeRecent takes the lines out
  // of the log, so keep the result where it is needed more than once.
  static std::vector<std::string> ErrorsLogged() {
    std::vector<std::string> errors;
    for (auto& line : engine::Log::TakeRecent()) {
      if (line.starts_with("<color=red>")) errors.push_back(line);
    }
    return errors;
  }

  static inline apptest::SuiteServer server_;
  // The address found by SetUp, kept so that TearDown can write it back.
  std::string savedBaseUrl_;
};

// The lookup for a new id finds no profile, so LoginOrRegister goes on to register one from the
// record on the device. The second half checks that later saves reach that same profile.
TEST_F(ServerApiTest, AFirstSignInCarriesWhatTheDeviceHadIntoTheNewProfile) {
  auto& manager = Start();
  // Values are set in a plain list, a nested record and the settings, so that a part lost on the
  // way to the server shows up below.
  manager.data.favorites.phrases = {"en_calm.2.ana"};
  manager.data.user_phrases = {{"en", {{"p1", "I am enough", "c1", true}}, {}}};
  manager.data.pinned_categories = {"en_calm"};
  manager.settings().gender = "female";
  manager.SaveUserData(true);
  // Taken before the sign-in, which changes manager.data. The same text is later expected in
  // AppDefaultUserSettings.
  const std::string before = engine::ToJsonText(manager.data);
  const std::string deviceId = app::UserIdentity::GetUniqDeviceId();

  const Identity ann = SignInAs("google", "ann@example.com");
  // The token has to be in place before the login call; without one both the lookup and the
  // registration fail.
  IdTokenHolder::Keep(ann.token);
  EXPECT_TRUE(Await(AuthRequestsService::LoginOrRegister(SignInType::Google, ann.id, "Ann", "ann@example.com")));

  const auto& profile = manager.data;
  EXPECT_FALSE(profile.id.empty()) << "the server assigns the id";
  EXPECT_EQ(profile.inner_user_id, deviceId);
  EXPECT_EQ(profile.google_user_id, ann.id);
  EXPECT_EQ(profile.apple_user_id, "");
  EXPECT_EQ(profile.name, "Ann");
  EXPECT_EQ(profile.email, "ann@example.com");
  EXPECT_EQ(profile.favorites.phrases, std::vector<std::string>{"en_calm.2.ana"});
  // Fatal, because the next check indexes element 0.
  ASSERT_EQ(profile.user_phrases.size(), 1u);
  EXPECT_EQ(profile.user_phrases[0].phraseItems[0].phrase, "I am enough");
  EXPECT_EQ(profile.pinned_categories, std::vector<std::string>{"en_calm"});
  EXPECT_EQ(profile.settings.gender, "female");
  EXPECT_EQ(PrefsService::AppDefaultUserSettings.Get(), before) << "the signed-out record is kept aside";
  EXPECT_TRUE(ErrorsLogged().empty()) << "the missing profile is the normal way to registration";

  // Signed in, a saving change is copied to the server under the user's own token.
  manager.data.favorites.phrases.push_back("en_calm.5.ana");
  manager.SaveUserData(true);
  // The save only starts the copy to the server. Waiting for it keeps the lookup below from
  // reading the profile before the change has arrived.
  Await(manager.ServerCopiesSent());
  EXPECT_TRUE(ErrorsLogged().empty());
  const auto stored = Await(AuthRequestsService::Login(ann.id));
  ASSERT_TRUE(stored);
  // Both texts are parsed first, so differences in spacing do not matter.
  EXPECT_EQ(engine::Json::parse(*stored), engine::Json::parse(engine::ToJsonText(manager.data)));
}

// The server already holds a profile for this user, so the sign-in must adopt it whole, including
// an inner_user_id that is not this device's.
TEST_F(ServerApiTest, AProfileOnTheServerReplacesTheLocalRecord) {
  const Identity bob = SignInAs("apple", "bob@example.com");
  IdTokenHolder::Keep(bob.token);
  // Made on another device.
  const std::string elsewhere = R"({"inner_user_id":"other-device","apple_user_id":")" + bob.id +
                                R"(","favorites":{"phrases":["en_sleep.1.ana"]}})";
  // This post goes past the login code, so the bearer token is passed by hand.
  Await(Requester::Send(ApiRequests::profilesUrl(), elsewhere, "POST", {{"Authorization", "Bearer " + bob.token}}));

  auto& manager = Start();
  // Differs from the favorite stored on the server. If the two records were merged instead of
  // replaced, this entry would still be there after the sign-in.
  manager.data.favorites.phrases = {"en_calm.0.ana"};
  // Counted after the direct post above, so that one is not mistaken for a registration by
  // LoginOrRegister.
  const std::size_t registrations = Registrations();
  EXPECT_TRUE(Await(AuthRequestsService::LoginOrRegister(SignInType::Apple, bob.id, "Bob", "bob@example.com")));
  EXPECT_EQ(manager.data.inner_user_id, "other-device");
  EXPECT_EQ(manager.data.apple_user_id, bob.id);
  EXPECT_EQ(manager.data.favorites.phrases, std::vector<std::string>{"en_sleep.1.ana"});
  EXPECT_EQ(app::UserIdentity::GetProfileIdOrIfNotDeviceId(), "other-device");
  EXPECT_EQ(Registrations(), registrations) << "a profile found is not registered again";
}

// Ann registers, changes her record and logs out, then Bob registers on the same device. The two
// profiles share an inner_user_id, so only the provider's user id and the token can keep them
// apart.
TEST_F(ServerApiTest, ASecondAccountOnTheDeviceSignsInToAProfileOfItsOwn) {
  auto& manager = Start();
  const std::string deviceId = app::UserIdentity::GetUniqDeviceId();
  const Identity ann = SignInAs("google", "ann@example.com");
  IdTokenHolder::Keep(ann.token);
  ASSERT_TRUE(Await(AuthRequestsService::LoginOrRegister(SignInType::Google, ann.id, "Ann", "ann@example.com")));
  manager.data.favorites.phrases = {"en_calm.1.ana"};
  manager.SaveUserData(true);
  // Ann's change has to be on the server before her session and token are dropped, because the
  // last check looks for it there.
  Await(manager.ServerCopiesSent());
  manager.Logout();
  IdTokenHolder::Forget();

  // Both registrations carry the same device-derived inner_user_id.
  const Identity bob = SignInAs("apple", "bob@example.com");
  IdTokenHolder::Keep(bob.token);
  EXPECT_TRUE(Await(AuthRequestsService::LoginOrRegister(SignInType::Apple, bob.id, "Bob", "bob@example.com")));
  EXPECT_EQ(manager.data.apple_user_id, bob.id);
  EXPECT_EQ(manager.data.inner_user_id, deviceId);
  EXPECT_TRUE(manager.data.favorites.phrases.empty()) << "Bob's profile starts from the signed-out record";
  manager.data.favorites.phrases = {"en_sleep.3.ana"};
  manager.SaveUserData(true);
  Await(manager.ServerCopiesSent());
  EXPECT_TRUE(ErrorsLogged().empty());

  // Each account's changes stay in its own profile.
  const auto bobs = Await(AuthRequestsService::Login(bob.id));
  ASSERT_TRUE(bobs);
  EXPECT_EQ(engine::Json::parse(*bobs)["favorites"]["phrases"], engine::Json::array({"en_sleep.3.ana"}));
  // A profile is looked up with its owner's token, so Ann's replaces Bob's before her record is
  // read.
  IdTokenHolder::Keep(ann.token);
  const auto anns = Await(AuthRequestsService::Login(ann.id));
  ASSERT_TRUE(anns);
  EXPECT_EQ(engine::Json::parse(*anns)["favorites"]["phrases"], engine::Json::array({"en_calm.1.ana"}));
}

// Each case fails twice in a row: Login returns no value and logs nothing, then LoginOrRegister
// returns false and logs one line for the failed post. The record on the device must come through
// both unchanged.
TEST_F(ServerApiTest, ASignInWithoutAnAnswerLeavesTheRecordAndLogsOnlyTheRegistration) {
  testsupport::ClosedPort closed;
  struct Case {
    const char* name;
    std::optional<std::string> expiresIn;  // none: no token kept at all
    bool serverDown;
  };
  // The value of expiresIn decides about the token: "-5" keeps an expired one, no value keeps
  // none, and an empty text keeps an ordinary one, so that the closed port is the sole cause of
  // the third failure.
  for (const Case& c :
       {Case{"expired token", "-5", false}, Case{"no token", std::nullopt, false}, Case{"no connection", "", true}}) {
    SCOPED_TRACE(c.name);
    engine::Engine::Instance().Reset();
    auto& manager = Start();
    manager.data.favorites.phrases = {"en_calm.0.ana"};
    const std::string before = engine::ToJsonText(manager.data);
    const Identity who = SignInAs("google", std::string("cara-") + c.name + "@example.com", c.expiresIn.value_or(""));
    IdTokenHolder::Forget();
    if (c.expiresIn) IdTokenHolder::Keep(who.token);
    // Affects addresses built by ApiRequests. SignInAs uses the server's address directly and does
    // not depend on this switch.
    if (c.serverDown) Requester::apiProdBaseUrl = closed.Url("");
    engine::Log::TakeRecent();

    EXPECT_EQ(Await(AuthRequestsService::Login(who.id)), std::nullopt);
    EXPECT_TRUE(ErrorsLogged().empty()) << "a failed lookup logs nothing";
    EXPECT_FALSE(Await(AuthRequestsService::LoginOrRegister(SignInType::Google, who.id, "Cara", "c@example.com")));
    EXPECT_EQ(engine::ToJsonText(manager.data), before);
    const auto errors = ErrorsLogged();
    ASSERT_EQ(errors.size(), 1u);
    // The expected address is built while the base address is still switched, so in the last case
    // it names the closed port.
    EXPECT_TRUE(errors[0].starts_with("<color=red>Request error to url " + ApiRequests::profilesUrl() + ": "))
        << errors[0];
    // Put back for the next pass. If the size check above ends the test early, TearDown does it
    // instead.
    Requester::apiProdBaseUrl = server_->AppUrl();
  }
}

// The address builders join their arguments as they stand: "1234" and "/app" give
// /api/profiles/1234/app. Slashes and escaping are therefore the caller's task, and PathSegment
// does the escaping.
TEST_F(ServerApiTest, AddressesAppendTheirTextsUnchanged) {
  const std::string base = server_->AppUrl();
  EXPECT_EQ(ApiRequests::profilesUrl("", "", ""), base + "/api/profiles/");
  EXPECT_EQ(ApiRequests::profilesUrl("1234", "/app", ""), base + "/api/profiles/1234/app");
  EXPECT_EQ(ApiRequests::aiUrl("getAdvice", "", ""), base + "/api/ai/getAdvice");
  struct Case {
    const char* id;
    const char* segment;
  };
  // Escaping / ? and # keeps an id within one path segment. Dots inside an ordinary id stay, but
  // ".." alone becomes %2E%2E, since it would otherwise mean the parent folder. The letter é is
  // two bytes in UTF-8, C3 and A9, and each is escaped.
  for (const Case& c : {Case{"001.0a1b.0420", "001.0a1b.0420"}, Case{"10293847", "10293847"},
                        Case{"a/b?c#d", "a%2Fb%3Fc%23d"}, Case{"..", "%2E%2E"}, Case{"é x", "%C3%A9%20x"}}) {
    EXPECT_EQ(ApiRequests::PathSegment(c.id), c.segment) << c.id;
  }
}

// The stored language replaces the "en" from SetUp. The advice is the same in the three cases,
// while the first affirmation follows the gender and has a wording of its own when none is given.
TEST_F(ServerApiTest, AdviceComesInTheStoredLanguageWordedForTheGender) {
  PrefsService::SetLanguage("ru");
  struct Case {
    std::optional<std::string> gender;
    const char* first;
  };
  for (const Case& c : {Case{"female", "Я глубоко отдыхаю и просыпаюсь бодрой."},
                        Case{"male", "Я глубоко отдыхаю и просыпаюсь бодрым."},
                        Case{std::nullopt, "Мой сон глубокий, утро приносит бодрость."}}) {
    const app::AiResponse answer = Await(ApiRequests::GetAiAdvice("я устал и плохо сплю", 5, c.gender));
    EXPECT_EQ(answer.advice, "Замедлитесь перед сном и отпустите прошедший день.");
    // The count asked for is the count returned; the check is fatal because element 0 is read
    // next.
    ASSERT_EQ(answer.affirmations.size(), 5u);
    EXPECT_EQ(answer.affirmations[0], c.first) << c.gender.value_or("none");
  }
}

TEST_F(ServerApiTest, AFailedAdviceRequestIsLoggedAndPassedOn) {
  try {
    // Zero lies just below the range of 1 to 12 that the server accepts.
    Await(ApiRequests::GetAiAdvice("sleep", 0, "male"));
    ADD_FAILURE() << "a count the server refuses must fail";
  } catch (const engine::Error& e) {
    EXPECT_EQ(std::string(e.what()), "Request error to url " + ApiRequests::aiUrl("getAdvice") +
                                         ": count must be a whole number from 1 to 12");
    // The log line is the coloured tag with the exception's text joined on directly. Comparing the
    // whole list also shows that the error was logged once.
    EXPECT_EQ(ErrorsLogged(), std::vector<std::string>{"<color=red>AI ERROR</color>" + std::string(e.what())});
  }
}

// Two reports from one run must share a session id. A restart must change that id but keep the
// device id.
TEST_F(ServerApiTest, ReportsCarryTheFormInOrderAndOneSessionPerRun) {
  Start();
  // The texts fill the parameter fields in order: "Favorite" goes to params and "12" to params1,
  // while params2 is sent empty.
  ActionLogEvents::instance->SendAction(ActionType::Start_favorites_listening, "Favorite", "12");
  ActionLogEvents::instance->SendAction(ActionType::Set_timer, "15");
  auto actions = Actions(2);
  ASSERT_EQ(actions.size(), 2u);
  // Two reports in flight at once may reach the server in either order.
  if (actions[0]["action_log_type_id"] != "10") std::swap(actions[0], actions[1]);

  // The names are collected in the order in which the object lists them, because the order of the
  // form's fields is checked too and not just their presence.
  std::vector<std::string> keys;
  for (const auto& [key, value] : actions[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"app_inner_id", "language_id", "app_version", "session_id",
                                            "action_log_type_id", "params", "params1", "params2", "platform_id", "ip",
                                            "advertising_id", "sex_id"}));
  const std::string deviceId = actions[0]["app_inner_id"];
  // The device id is 32 hexadecimal digits without hyphens, unlike the session id, which has the
  // form IsGuid accepts.
  EXPECT_TRUE(std::regex_match(deviceId, std::regex("[0-9a-f]{32}"))) << deviceId;
  EXPECT_EQ(deviceId, app::UserIdentity::GetUniqDeviceId());
  EXPECT_EQ(actions[0]["language_id"], "en");
  EXPECT_EQ(actions[0]["app_version"], app::settings::AppVersion);
  EXPECT_TRUE(IsGuid(actions[0]["session_id"])) << actions[0]["session_id"];
  EXPECT_EQ(actions[1]["session_id"], actions[0]["session_id"]) << "one run, one session";
  EXPECT_EQ(actions[0]["action_log_type_id"], "10");
  EXPECT_EQ(actions[0]["params"], "Favorite");
  EXPECT_EQ(actions[0]["params1"], "12");
  EXPECT_EQ(actions[0]["params2"], "");
  EXPECT_EQ(actions[1]["action_log_type_id"], "22");
  EXPECT_EQ(actions[1]["params"], "15");
  EXPECT_FALSE(actions[0]["ip"].get<std::string>().empty());
  EXPECT_EQ(actions[0]["sex_id"], "3") << "no gender stored";

  StartAgain();
  ActionLogEvents::instance->SendAction(ActionType::Application_start);
  // The two reports of the first run are still stored, so the new one is the third and sits at
  // index 2.
  const auto later = Actions(3);
  ASSERT_EQ(later.size(), 3u);
  EXPECT_TRUE(IsGuid(later[2]["session_id"]));
  EXPECT_NE(later[2]["session_id"], actions[0]["session_id"]) << "a new run, a new session";
  EXPECT_EQ(later[2]["app_inner_id"], deviceId) << "the same installation";
}

// The same action is reported before and after a login. The sender's id changes from the device id
// to "u-42", and the sex from "3" to "1" for male.
TEST_F(ServerApiTest, ReportsSpeakForTheSignedInUserAndTheirGender) {
  auto& manager = Start();
  const std::string deviceId = app::UserIdentity::GetUniqDeviceId();
  ActionLogEvents::instance->SendAction(ActionType::Open_main_settings);
  // Called for its wait alone. Once the first report is stored, it is sure to precede the second
  // and to have been sent for the signed-out user.
  Actions(1);
  // Login takes the profile as JSON text, so this test needs no identity or token from the server.
  manager.Login(R"({"id":"7","inner_user_id":"u-42","settings":{"gender":"male"}})");
  ActionLogEvents::instance->SendAction(ActionType::Open_main_settings);
  const auto actions = Actions(2);
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0]["app_inner_id"], deviceId);
  EXPECT_EQ(actions[0]["sex_id"], "3");
  EXPECT_EQ(actions[1]["app_inner_id"], "u-42");
  EXPECT_EQ(actions[1]["sex_id"], "1");

  struct Case {
    const char* gender;
    const char* sex;
  };
  // Only the stored gender changes here, so GetSex must read it anew on each call. "neutral" and
  // an empty text both fall back to "3".
  for (const Case& c : {Case{"female", "2"}, Case{"neutral", "3"}, Case{"", "3"}}) {
    manager.settings().gender = c.gender;
    EXPECT_EQ(ActionLogEvents::GetSex(), c.sex) << c.gender;
  }
}

TEST_F(ServerApiTest, OffAndroidNoAdvertisingIdIsSentAndNoPermissionAsked) {
  struct Case {
    platform::RuntimePlatform platform;
    const char* platformId;
  };
  for (const Case& c :
       {Case{platform::RuntimePlatform::Other, "0"}, Case{platform::RuntimePlatform::IPhonePlayer, "2"}}) {
    SCOPED_TRACE(c.platformId);
    // Cleared for each case, or Actions(1) could return the report of the platform before.
    Await(Requester::Send(server_->AppUrl() + "/__actions", app::FormData{}, "DELETE"));
    // Set before the restart, so that the new run sees this platform from its beginning.
    platform::SetCurrentPlatform(c.platform);
    StartAgain();
    ActionLogEvents::instance->SendAction(ActionType::Application_start);
    const auto actions = Actions(1);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["platform_id"], c.platformId);
    EXPECT_EQ(actions[0]["advertising_id"], "");
    EXPECT_TRUE(platform::Permissions::Requests().empty());
  }
  // The missing file shows that no id was created on these platforms, which the empty field in the
  // reports alone would not prove.
  EXPECT_FALSE(engine::FileExists(engine::JoinPath(folder, "advertising_id")));
}

// Two reports in one run must lead to a single permission request and carry the same id, and a
// later run must send that id again.
TEST_F(ServerApiTest, OnAndroidThePermissionIsAskedOnceAndTheInstallationsIdSent) {
  platform::SetCurrentPlatform(platform::RuntimePlatform::Android);
  Start();
  ActionLogEvents::instance->SendAction(ActionType::Application_start);
  ActionLogEvents::instance->SendAction(ActionType::Change_bg_image);
  const auto actions = Actions(2);
  ASSERT_EQ(actions.size(), 2u);
  // Compared as a whole list, so a second request for the same permission would fail here.
  EXPECT_EQ(platform::Permissions::Requests(), std::vector<std::string>{"android.permission.READ_EXTERNAL_STORAGE"});
  const std::string id = actions[0]["advertising_id"];
  EXPECT_TRUE(IsGuid(id)) << id;
  EXPECT_EQ(actions[1]["advertising_id"], id);
  EXPECT_EQ(actions[0]["platform_id"], "1");

  // Granted meanwhile: the next run asks nothing and sends the same id.
  platform::Permissions::Grant(app::AdvertisingIdHelper::ReadStoragePermission);
  StartAgain();
  ActionLogEvents::instance->SendAction(ActionType::Application_start);
  const auto later = Actions(3);
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[2]["advertising_id"], id);
  // The list still holds the one request from the first run, so a size of 1 means that the second
  // run added none.
  EXPECT_EQ(platform::Permissions::Requests().size(), 1u);
}

// Failing to get the id must not throw: the caller receives an empty text and the cause goes to
// the log.
TEST_F(ServerApiTest, AnAdvertisingIdThatCannotBeReadIsLoggedAndLeftEmpty) {
  platform::SetCurrentPlatform(platform::RuntimePlatform::Android);
  // A folder where the id's file belongs: it can be neither read nor written.
  std::filesystem::create_directories(std::filesystem::path(folder) / "advertising_id");
  EXPECT_EQ(app::AdvertisingIdHelper::GetAndroidAdvertiserId(), "");
  const auto errors = ErrorsLogged();
  // Looks for the one expected prefix, so other red lines do not matter, but that message has to
  // appear exactly once.
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& line) {
                            return line.starts_with("<color=red>=============== ADV ID EXCEPTION =============== ");
                          }),
            1);
}

TEST_F(ServerApiTest, AReportThatFailsIsOnlyLogged) {
  Start();
  // The server was started with this token, so changing the client's copy makes it refuse the
  // report. The token is static and is put back before the checks, once the failure has been
  // logged.
  const std::string token = app::BaseUrls::apiToken;
  app::BaseUrls::apiToken = "wrong";
  ActionLogEvents::instance->SendAction(ActionType::Application_start);
  FramesUntilLogged("REQ ERROR Invalid token");
  app::BaseUrls::apiToken = token;
  EXPECT_TRUE(engine::Log::Contains("REQ ERROR Invalid token"));
  // A count of 0 reads the list once. Asking for 1 would wait out the full ten seconds for a
  // report that must not arrive.
  EXPECT_TRUE(Actions(0).empty());
}

}  // namespace
