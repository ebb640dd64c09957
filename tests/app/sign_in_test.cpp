/*
 * Runs the sign-in from the panel's button to the profile requests against the suite's server, and
 * checks the user record, the log, the kept secret file and the requests the server received. A
 * test builds its scene with Start, signs in with SignIn, and may then drop what is in memory with
 * StartAgain or StartOnAnotherDevice. The server and the log history outlast a single test, so
 * many checks compare with a count or mark taken earlier. For the keyring tests,
 * SilentSecretService takes the secret service's place on a private bus.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/account/auth_button.h"
#include "app/account/auth_panel.h"
#include "app/account/sign_in_session.h"
#include "app/app_settings.h"
#include "app/content/base_urls.h"
#include "app/net/action_log_events.h"
#include "app/net/id_token_holder.h"
#include "app/net/requester.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/files/files.h"
#include "engine/net/http_client.h"
#include "engine/store/key_value_store.h"
#include "platform/authorization_browser.h"
#include "platform/loopback_redirect.h"
#include "platform/oauth_sign_in.h"
#include "platform/refresh_token_store.h"
#include "platform/system_browser.h"
#include "scene_test_fixture.h"
#include "suite_server.h"
#include "support/private_session_bus.h"

namespace {

using app::AppUserSettingsManager;
using app::AuthButton;
using app::AuthPanel;
using app::IdTokenHolder;
using app::SignInSession;

// Holds the secret service's name on the bus and never answers a call, a ping included, as a hung
// keyring does: every incoming call is dropped before GDBus could answer it.
class SilentSecretService {
 public:
  // Nothing is thrown when a step fails. The object then simply does not own the name, so a test
  // has to check Owned before it relies on the silence.
  explicit SilentSecretService(const std::string& address) {
    // Both flags are needed: the first authenticates as a client, and the second makes GDBus say
    // hello to the bus, without which the connection has no unique name and cannot request
    // another.
    connection_ =
        g_dbus_connection_new_for_address_sync(address.c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    if (!connection_) return;
    // With exit-on-close set, GDBus would end the whole test process when the private bus goes
    // away.
    g_dbus_connection_set_exit_on_close(connection_, FALSE);
    // The filter goes in before the name is requested, so no call sent to the name can arrive
    // unfiltered. GDBus runs filters on its worker thread, and DropCalls gets no user data and
    // touches no member, so it shares no state with the test.
    g_dbus_connection_add_filter(connection_, DropCalls, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return;
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    // If another connection already holds the name, the flag above makes the bus answer 3 (exists)
    // instead of queueing, and owned_ stays false.
    owned_ = answer == 1;  // the primary owner
  }
  // Closing the connection makes the bus release the name, and the unref then gives up the
  // reference the constructor obtained.
  ~SilentSecretService() {
    if (!connection_) return;
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  // A copy would close and unref the same connection a second time.
  SilentSecretService(const SilentSecretService&) = delete;
  SilentSecretService& operator=(const SilentSecretService&) = delete;

  bool Owned() const { return owned_; }

 private:
  // A filter owns the message it is given: it either returns it to pass it on, or unrefs it and
  // returns nullptr to drop it. Only incoming method calls are dropped. Replies must pass, because
  // the answer to the constructor's own RequestName comes through here too.
  static GDBusMessage* DropCalls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
    g_object_unref(message);
    return nullptr;
  }

  GDBusConnection* connection_ = nullptr;
  bool owned_ = false;
};

// The whole sign-in against the stand-in providers: the panel's button, the authorization page
// completed as a browser would, the loopback redirect, the token exchange and the profile
// requests. Each test starts on a fresh data folder, a new installation.
class SignInTest : public apptest::SceneTestFixture {
 protected:
  // One server serves the whole suite and is started with the application's own API token. What it
  // records for one test can still be there in the next, so tests count requests by a record's own
  // path or as a difference.
  static void SetUpTestSuite() { server_.Start({"--token", app::BaseUrls::apiToken}); }
  static void TearDownTestSuite() { server_.Stop(); }
  // Whether a line holding the text was logged after the mark: the log still holds earlier tests' lines.
  static bool LoggedSince(std::size_t mark, const char* text) {
    // The mark is limited to the history's length: a mark of 50 with 40 lines gives an empty
    // range, not an iterator beyond the end.
    const auto& lines = engine::Log::History();
    return std::any_of(lines.begin() + static_cast<long>(std::min(mark, lines.size())), lines.end(),
                       [text](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  void SetUp() override {
    SceneTestFixture::SetUp();
    // Both base addresses are static and would carry over into other tests, so TearDown puts them
    // back. They are redirected before a scene is loaded, so no request goes to the real ones.
    savedApi_ = app::Requester::apiProdBaseUrl;
    savedMain_ = app::BaseUrls::mainBaseUrl;
    app::Requester::apiProdBaseUrl = app::BaseUrls::mainBaseUrl = server_->AppUrl();
    // With the secret service off, the refresh token goes to the file that the tests read, and the
    // machine's own keyring is left alone.
    platform::RefreshTokenStore::useSecretService = false;
    platform::SystemBrowser::Reset();
    app::PrefsService::SetLanguage("en");
    IdTokenHolder::Forget();
    engine::Log::TakeRecent();
  }
  void TearDown() override {
    // StartOnAnotherDevice makes these folders, and this class has to remove them.
    for (const auto& other : otherFolders_) std::filesystem::remove_all(other);
    app::Requester::apiProdBaseUrl = savedApi_;
    app::BaseUrls::mainBaseUrl = savedMain_;
    SceneTestFixture::TearDown();
  }

  // The start scene's long-lived objects, a sign-in button and the sign-in panel.
  AppUserSettingsManager& Start() {
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<AppUserSettingsManager>();
      scene.AddRoot(engine::GameObject::Create("ActionLogEvents"))->AddComponent<app::ActionLogEvents>();
      scene.AddRoot(engine::GameObject::Create("SignInSession"))->AddComponent<app::SignInSession>();
      auto* canvas = scene.AddRoot(engine::GameObject::Create("Canvas"));
      canvas->rect = engine::RectTransform::Stretch();
      AuthButton::Add(canvas, "AuthButton", engine::RectTransform::Centered({200, 50}));
    });
    // The frames let the objects start before Instance is read. The reference returned is good
    // until the engine is reset, after which the one from the next Start must be used.
    Frames(2);
    return *AppUserSettingsManager::Instance;
  }
  // A new run on the same installation: nothing in memory, the store and the kept secret on disk.
  AppUserSettingsManager& StartAgain() {
    // The objects of the earlier start go with the reset, so references to them must not be used
    // afterwards. The data folder stays the same, which is what tells this from
    // StartOnAnotherDevice.
    engine::Engine::Instance().Reset();
    Restart();
    return Start();
  }

  // Needs the Canvas that Start makes. The panel gets one frame before Instance is used, and 30
  // more after Show so that its buttons can be tapped.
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
    // Complete plays the browser's part. It takes the last page opened, since an earlier sign-in
    // in the same test leaves its own page in the list.
    const std::string redirect =
        platform::AuthorizationBrowser::Complete(platform::SystemBrowser::Opened().back(), {answer, email, "Ann"});
    FramesUntilIdle();
    // The kept secret is written on a thread of its own; the tests read the file it lands in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The wait applies only while there is a session, as a sign-in that ended without one writes
    // no file. Reaching the deadline is no failure here; the test's own look at the file shows it.
    while (SignInSession::HasSession() && !std::filesystem::exists(SecretFile()) &&
           std::chrono::steady_clock::now() < deadline) {
      Frames(1);
    }
    return redirect;
  }

  // The panel counts as idle when it is gone or its busy indicator is hidden. The deadline is in
  // real time because the server answers in real time, however fast the frames run. The 40 frames
  // at the end let a closing panel disappear.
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

  // The path must match exactly, so "/api/profiles/" counts registrations and not requests for a
  // single record below it. bodyPart is searched in the whole log entry as text, and an empty one
  // accepts every entry.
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

  // Any label other than "LoginText" is taken to mean the logout text. A missing button gives
  // false, so a test that expects true also proves the button is there.
  static bool LabelShown(const char* label) {
    auto* object = engine::SceneManager::Find("Canvas/AuthButton");
    auto* button = object ? object->GetComponent<AuthButton>() : nullptr;
    auto* text = button ? (std::string(label) == "LoginText" ? button->LoginText : button->LogoutText) : nullptr;
    return text && text->gameObject()->ActiveSelf();
  }

  // An ID token the provider signed for the user, as the dev route hands them out.
  static std::string MintedToken(const std::string& email, const std::string& extra) {
    // The extra argument is the token's lifetime in seconds: "-10" gives a properly signed token
    // that ran out ten seconds ago.
    const auto answer = engine::Json::parse(Await(app::Requester::Send(
        server_->AppUrl() + "/dev/identity/token",
        app::FormData{{"provider", "google"}, {"email", email}, {"name", "Ann"}, {"expires_in", extra}}, "POST")));
    return answer["id_token"];
  }

  // Another installation: a data folder and store of its own, nothing in memory.
  AppUserSettingsManager& StartOnAnotherDevice() {
    engine::Engine::Instance().Reset();
    // The old store is closed before the data path moves, and the new one is opened in the new
    // folder. The first device's files stay where they are.
    engine::KeyValueStore::Close();
    std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-apptest-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so from here on pattern holds the real
    // folder's path.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    otherFolders_.push_back(pattern);
    engine::SetPersistentDataPath(pattern);
    engine::KeyValueStore::Open(pattern + "/prefs.db");
    // The new store starts empty, so the language that SetUp chose has to be set again.
    app::PrefsService::SetLanguage("en");
    return Start();
  }

  std::vector<std::string> otherFolders_;

  // The path is worked out on each call because StartOnAnotherDevice moves the data folder.
  static std::string SecretFile() { return engine::PersistentDataPath() + "/" + platform::RefreshTokenStore::FileName; }

  static inline apptest::SuiteServer server_;
  std::string savedApi_;
  std::string savedMain_;
};

TEST_F(SignInTest, ANewGoogleAccountRegistersWithWhatTheDeviceHadAndStaysSignedIn) {
  auto& manager = Start();
  // These values are on the device before the sign-in. Registration has to carry them into the new
  // account, so the same favourites and the one phrase are expected afterwards.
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
  // The mask strips the file type bits from st_mode, leaving the permissions: 0600 is read and
  // write for the owner and nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const auto secret = engine::Json::parse(engine::ReadFile(SecretFile()));
  const std::string refreshToken = secret["refresh_token"];
  // The whole history is searched, not only this test's last lines, so the token may not appear at
  // any stage of the sign-in.
  for (const auto& line : engine::Log::History()) EXPECT_EQ(line.find(refreshToken), std::string::npos) << line;

  // A restart renews the ID token silently, and the record's copies are still accepted.
  const std::string id = manager.data.google_user_id;
  auto& again = StartAgain();
  EXPECT_EQ(again.data.google_user_id, id);
  // The renewal at start may have reached the server before or after this count is taken, so the
  // check below asks only that the number has not fallen.
  const auto renewals = Requests("POST", "/oauth/google/token");
  again.data.favorites.phrases.push_back("en_calm.4.ana");
  again.SaveUserData(true);
  // The copies are sent while frames run, so the requests can be counted only once this has ended.
  Await(again.ServerCopiesSent());
  EXPECT_GE(Requests("POST", "/oauth/google/token"), renewals);
  EXPECT_TRUE(IdTokenHolder::HasToken());
  EXPECT_FALSE(IdTokenHolder::Current().empty());
  EXPECT_FALSE(engine::Log::Contains("No ID token"));
  EXPECT_EQ(Requests("PUT", "/api/profiles/" + again.data.inner_user_id), 1u);
}

// A language change makes the start scene again: its second session object gives way to the first,
// whose session goes on.
TEST_F(SignInTest, TheSessionOutlivesTheStartSceneMadeAgain) {
  Start();
  SignIn("google", "kim@example.com");
  ASSERT_TRUE(SignInSession::HasSession());
  auto* session = SignInSession::Instance;
  // Start without an engine reset loads the scene over the running one, so the first session
  // object is still alive when the second is made. Comparing the pointers shows which of the two
  // remained.
  Start();
  EXPECT_EQ(SignInSession::Instance, session);
  EXPECT_TRUE(SignInSession::HasSession());
  EXPECT_TRUE(IdTokenHolder::HasToken());
}

TEST_F(SignInTest, AnExpiredIdTokenIsRenewedBeforeTheCopyGoesOut) {
  auto& manager = Start();
  SignIn("google", "eve@example.com");
  ASSERT_FALSE(manager.data.inner_user_id.empty());
  // Replaces the good token from the sign-in with one that has already run out, while the refresh
  // token remains good. The next copy must therefore renew first.
  IdTokenHolder::Keep(MintedToken("eve@example.com", "-10"));
  const auto renewals = Requests("POST", "/oauth/google/token");
  manager.data.favorites.phrases = {"en_calm.1.ana"};
  manager.SaveUserData(true);
  Await(manager.ServerCopiesSent());
  // The count was taken just before the save, so exactly one renewal belongs to it: the expired
  // token is noticed and is replaced once, not once per request.
  EXPECT_EQ(Requests("POST", "/oauth/google/token"), renewals + 1);
  EXPECT_EQ(Requests("PUT", "/api/profiles/" + manager.data.inner_user_id), 1u);
  EXPECT_FALSE(engine::Log::Contains("Request error"));
}

// Google hands out a new refresh token with each renewal and retires the old one; Apple keeps one.
TEST_F(SignInTest, ARotatedRefreshTokenIsKeptSoEveryLaterStartStillRenews) {
  const auto keptToken = [this] {
    return engine::Json::parse(engine::ReadFile(SecretFile()))["refresh_token"].get<std::string>();
  };
  // Counts lines rather than asking whether one exists, because each start logs the same words and
  // the history keeps those of earlier starts.
  const auto logged = [](const char* text) {
    const auto& lines = engine::Log::History();
    return std::count_if(lines.begin(), lines.end(),
                         [text](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  // Runs frames until the start's renewal has ended, and says whether it restored the session.
  const auto restored = [&logged](long before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // The caller passes the count from before its start: with 1 line before, the second such
      // line means that this start restored the session.
      if (logged("sign-in is restored") > before) return true;
      if (logged("cannot be renewed at start") > 0) return false;
      Frames(1);
    }
    return false;
  };
  auto& manager = Start();
  SignIn("google", "rae@example.com");
  ASSERT_FALSE(manager.data.inner_user_id.empty());
  std::string token = keptToken();

  // Renewed in the middle of a run: the ID token expired.
  IdTokenHolder::Keep(MintedToken("rae@example.com", "-10"));
  manager.data.favorites.phrases = {"en_calm.1.ana"};
  manager.SaveUserData(true);
  Await(manager.ServerCopiesSent());
  EXPECT_NE(keptToken(), token) << "the rotated token is stored";
  token = keptToken();

  // Renewed at each start, from what the run before stored.
  for (int start = 1; start <= 2; ++start) {
    // Taken before StartAgain, because the session may already be restored during the frames that
    // Start runs.
    const long before = logged("sign-in is restored");
    auto& again = StartAgain();
    EXPECT_TRUE(restored(before)) << "start " << start;
    EXPECT_NE(keptToken(), token) << "start " << start;
    token = keptToken();
    const auto copies = Requests("PUT", "/api/profiles/" + again.data.inner_user_id);
    // Start 1 adds en_calm.2.ana and start 2 adds en_calm.3.ana, so each save has a change of its
    // own to send.
    again.data.favorites.phrases.push_back("en_calm." + std::to_string(start + 1) + ".ana");
    again.SaveUserData(true);
    Await(again.ServerCopiesSent());
    // The record keeps its path over both starts, so the earlier copies are still counted and only
    // the growth by one is checked.
    EXPECT_EQ(Requests("PUT", "/api/profiles/" + again.data.inner_user_id), copies + 1) << "start " << start;
  }
}

// At start the kept sign-in is read beside the start's frames: a secret service that never answers
// holds up none of them, and once its time-out has passed the kept file restores the session.
TEST_F(SignInTest, ASecretServiceThatNeverAnswersHoldsUpNoneOfTheStartsFrames) {
  auto& manager = Start();
  SignIn("google", "lee@example.com");
  ASSERT_FALSE(manager.data.inner_user_id.empty());
  ASSERT_TRUE(std::filesystem::exists(SecretFile())) << "kept in the file, the secret service being off";

  // The silent service lives on a bus of its own, apart from the desktop's session bus. Where no
  // bus can be started the test is skipped, as it could prove nothing there.
  testsupport::PrivateSessionBus bus(folder);
  if (!bus.Ready()) GTEST_SKIP() << "dbus-daemon cannot start a session bus here";
  SilentSecretService service(bus.Address());
  ASSERT_TRUE(service.Owned());
  // Switched on only after the sign-in, so the token is already in the file, and this start has to
  // ask the silent service before it falls back to that file.
  platform::RefreshTokenStore::useSecretService = true;
  // What this test's start logs, apart from the earlier tests' lines the log still holds.
  const std::size_t mark = engine::Log::History().size();
  const auto logged = [mark](const char* text) { return LoggedSince(mark, text); };

  auto& again = StartAgain();
  // Checked as soon as StartAgain returns. Had the start waited for the service, the time-out's
  // line would already be in the log.
  EXPECT_FALSE(logged("No secret service answers")) << "the start did not wait for the service";
  EXPECT_FALSE(logged("sign-in is restored"));
  // A save now is copied once the session is back, not skipped for want of a token.
  again.data.favorites.phrases = {"en_calm.5.ana"};
  again.SaveUserData(true);

  const long startFrame = engine::Time::frameCount();
  long answeredFrame = -1;
  auto& loop = engine::Engine::Instance();
  loop.networkWaitMs = 2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!logged("sign-in is restored") && std::chrono::steady_clock::now() < deadline) {
    Frames(1);
    // Only the first frame that sees the time-out's line is recorded. If the line never comes,
    // answeredFrame stays -1 and the difference below is negative, so the check fails.
    if (answeredFrame < 0 && logged("No secret service answers")) answeredFrame = engine::Time::frameCount();
  }
  platform::RefreshTokenStore::useSecretService = false;
  EXPECT_TRUE(logged("sign-in is restored")) << "from the file, after the service's time-out";
  // With a start at frame 10, an answer seen at frame 13 gives 3 and passes. A read that blocked
  // the frames would show the line within the first one or two.
  EXPECT_GT(answeredFrame - startFrame, 2) << "frames ran while the service kept silent";
  EXPECT_TRUE(SignInSession::HasSession());
  Await(again.ServerCopiesSent());
  // The save was made while there was no session yet, so this one request proves that it waited
  // for the token and was sent exactly once.
  EXPECT_EQ(Requests("PUT", "/api/profiles/" + again.data.inner_user_id), 1u);
  EXPECT_FALSE(logged("No ID token"));
}

// A sign-out forgets the kept sign-in beside the frames too: a secret service that never answers
// holds none of them up, and once its time-out has passed the kept file is gone all the same.
TEST_F(SignInTest, ASecretServiceThatNeverAnswersHoldsUpNoneOfTheSignOutsFrames) {
  // Signing out loads the scene of this name, so one has to be registered. An almost empty scene
  // is enough, as the test looks only at the session and the file.
  engine::SceneManager::Register("StartScene",
                                 [](engine::Scene& scene) { scene.AddRoot(engine::GameObject::Create("Start")); });
  Start();
  SignIn("google", "max@example.com");
  ASSERT_TRUE(std::filesystem::exists(SecretFile()));

  testsupport::PrivateSessionBus bus(folder);
  if (!bus.Ready()) GTEST_SKIP() << "dbus-daemon cannot start a session bus here";
  SilentSecretService service(bus.Address());
  ASSERT_TRUE(service.Owned());
  // Switched on after the sign-in, so the token lies in the file and the sign-out is the first to
  // meet the silent service.
  platform::RefreshTokenStore::useSecretService = true;
  const std::size_t mark = engine::Log::History().size();
  const auto logged = [mark](const char* text) { return LoggedSince(mark, text); };

  // The same button signs in or out. There is a session now, so the tap signs out.
  engine::SceneManager::Find("Canvas/AuthButton")->GetComponent<AuthButton>()->OnClick();
  // No frame has run since the tap, so this shows that the call itself returned without waiting.
  // The session is gone from memory at once, while the kept secret is dealt with during the frames
  // that follow.
  EXPECT_FALSE(logged("No secret service answers")) << "the sign-out did not wait for the service";
  EXPECT_FALSE(SignInSession::HasSession());
  const long signedOutFrame = engine::Time::frameCount();
  long answeredFrame = -1;
  engine::Engine::Instance().networkWaitMs = 2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Ends as soon as the time-out is logged. At the deadline answeredFrame is still -1, which fails
  // the frame check below.
  while (answeredFrame < 0 && std::chrono::steady_clock::now() < deadline) {
    Frames(1);
    if (logged("No secret service answers")) answeredFrame = engine::Time::frameCount();
  }
  platform::RefreshTokenStore::useSecretService = false;
  EXPECT_GT(answeredFrame - signedOutFrame, 2) << "frames ran while the service kept silent";
  EXPECT_FALSE(std::filesystem::exists(SecretFile()));
}

TEST_F(SignInTest, ASecondDeviceSignsInToTheSameRecord) {
  auto& first = Start();
  first.data.favorites.phrases = {"en_sleep.3.ana"};
  first.SaveUserData(false);
  SignIn("apple", "kim@example.com");
  // Copied by value, since the first device's manager does not outlive the engine reset in
  // StartOnAnotherDevice.
  const std::string inner = first.data.inner_user_id;
  ASSERT_FALSE(inner.empty());

  auto& second = StartOnAnotherDevice();
  // The new device has no favourites of its own, so the phrase found after the sign-in can only
  // have come from the server's record.
  EXPECT_TRUE(second.data.favorites.phrases.empty());
  // The first device's registration is already in the server's log, so the check is that the
  // number does not grow.
  const auto registrations = Requests("POST", "/api/profiles/");
  SignIn("apple", "kim@example.com");
  EXPECT_EQ(second.data.inner_user_id, inner);
  EXPECT_EQ(second.data.favorites.phrases, std::vector<std::string>{"en_sleep.3.ana"});
  EXPECT_EQ(Requests("POST", "/api/profiles/"), registrations) << "found, not registered again";
}

TEST_F(SignInTest, SigningOutRestoresTheEarlierRecordForgetsTheSessionAndStartsAgain) {
  engine::SceneManager::Register("StartScene",
                                 [](engine::Scene& scene) { scene.AddRoot(engine::GameObject::Create("Start")); });
  auto& manager = Start();
  // Two different favourites tell the records apart: en_calm.0.ana belongs to the time before the
  // sign-in and en_calm.9.ana to the account. After the sign-out the first must be back.
  manager.data.favorites.phrases = {"en_calm.0.ana"};
  manager.SaveUserData(false);
  SignIn("google", "sam@example.com");
  manager.data.favorites.phrases = {"en_calm.9.ana"};
  // Read now because the sign-out deletes the file, and the token is needed at the end to ask the
  // provider about it.
  const std::string refreshToken = engine::Json::parse(engine::ReadFile(SecretFile()))["refresh_token"];

  engine::SceneManager::Find("Canvas/AuthButton")->GetComponent<AuthButton>()->OnClick();
  EXPECT_TRUE(manager.data.inner_user_id.empty());
  EXPECT_EQ(manager.data.favorites.phrases, std::vector<std::string>{"en_calm.0.ana"});
  EXPECT_FALSE(IdTokenHolder::HasToken());
  EXPECT_FALSE(std::filesystem::exists(SecretFile()));
  const auto revocations = Requests("POST", "/oauth/google/revoke");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The sign-out does not wait for the provider. The revocation travels while frames run, so the
  // loop goes on until the server has logged one more.
  while (Requests("POST", "/oauth/google/revoke") == revocations && std::chrono::steady_clock::now() < deadline)
    Frames(1);
  Frames(3);
  ASSERT_NE(engine::SceneManager::ActiveScene(), nullptr);
  EXPECT_EQ(engine::SceneManager::ActiveScene()->Name(), "StartScene");
  // The provider no longer honours the refresh token.
  const auto refused = engine::HttpRequest::PostForm(server_->AppUrl() + "/oauth/google/token",
                                                     {{"grant_type", "refresh_token"},
                                                      {"refresh_token", refreshToken},
                                                      {"client_id", app::settings::GoogleWebClientId}});
  // Sent directly and polled by hand, outside the application's own renewal, so that the
  // provider's bare answer can be seen. OAuth answers a refresh token that is no longer valid with
  // status 400.
  engine::HttpClient::Instance().Send(refused);
  while (!refused->IsDone()) engine::HttpClient::Instance().Poll(10);
  EXPECT_EQ(refused->Status(), 400);
}

// A sign-in that does not end signed in leaves the panel usable again, and nothing kept.
TEST_F(SignInTest, ACancelledFailedOrForgedSignInEndsWithoutASession) {
  // Each row is a way to end without a session, with the line it must log. panelStays says whether
  // the panel is still open afterwards: it closes for the two failures on the google side and
  // stays for the other rows.
  struct Case {
    const char* name;
    const char* provider;
    const char* answer;  // on the page; "forged" sends the redirect with another state instead
    const char* logged;
    bool panelStays;
  };
  const Case cases[] = {
      {"google cancelled", "google", "cancel", "GoogleSignIn canceled", true},
      {"google failed", "google", "fail", "GoogleSignIn failed with: The sign-in provider refused: server_error",
       false},
      {"apple cancelled", "apple", "cancel", "SignInWithProviderAsync was canceled.", true},
      {"apple failed", "apple", "fail", "SignInWithProviderAsync encountered an error: ", true},
      {"state forged", "google", "forged", "GoogleSignIn failed with: The sign-in answer's state does not match",
       false},
  };
  auto& manager = Start();
  for (const auto& c : cases) {
    engine::Log::TakeRecent();
    auto& panel = OpenPanel();
    int failures = 0;
    auto subscription = panel.onAuthorizationFailed.Subscribe([&failures] { ++failures; });
    (std::string(c.provider) == "google" ? panel.LoginGoogleButton : panel.LoginAppleButton)->Click();
    Frames(1);
    if (std::string(c.answer) == "forged") {
      // Goes straight to the loopback listener, as any local program could. It carries a code, but
      // its state is not the one this sign-in sent out, so the code must not be used.
      const auto forged = engine::HttpRequest::Get(SignInSession::Current()->RedirectUri() + "?code=abc&state=other");
      engine::HttpClient::Instance().Send(forged);
    } else {
      platform::AuthorizationBrowser::Complete(platform::SystemBrowser::Opened().back(),
                                               {c.answer, "x@example.com", ""});
    }
    FramesUntilIdle();
    EXPECT_TRUE(engine::Log::Contains(c.logged)) << c.name;
    EXPECT_TRUE(manager.data.inner_user_id.empty()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(SecretFile())) << c.name;
    // On the apple side the event is raised once, for a cancel as well as for a failure. The
    // google side reports through the log alone, so its count stays 0.
    EXPECT_EQ(failures, std::string(c.provider) == "apple" ? 1 : 0) << c.name;
    EXPECT_EQ(AuthPanel::Instance != nullptr, c.panelStays) << c.name;
    if (AuthPanel::Instance) {
      EXPECT_FALSE(AuthPanel::Instance->Loader->ActiveSelf()) << c.name << ": the busy indicator goes";
      EXPECT_TRUE(AuthPanel::Instance->LoginGoogleButton->interactable) << c.name;
      subscription.Release();
      // Each row opens a panel of its own, so one that stayed is hidden and given 60 frames to go
      // before the next row begins.
      AuthPanel::Instance->HidePanel();
      Frames(60);
    }
  }
}

TEST_F(SignInTest, ClosingThePanelCancelsTheSignInInProgress) {
  Start();
  auto& panel = OpenPanel();
  int closes = 0;
  auto subscription = panel.onAuthPanelClose.Subscribe([&closes] { ++closes; });
  panel.LoginGoogleButton->Click();
  Frames(1);
  // Read while the sign-in is running, because the address is empty once the listener has closed,
  // and the late request below needs it.
  const std::string redirect = SignInSession::Current()->RedirectUri();
  panel.CloseButton->Click();
  subscription.Release();
  Frames(60);
  // The subscription was released right after the click, before the frames ran, so the close must
  // have been reported during the click itself and only once.
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(AuthPanel::Instance, nullptr);
  EXPECT_TRUE(engine::Log::Contains("GoogleSignIn canceled") || SignInSession::Current()->RedirectUri().empty());
  // The loopback listener is gone: a late answer from the browser reaches nobody.
  const auto late = engine::HttpRequest::Get(redirect + "?code=abc&state=x");
  late->SetTimeout(2);
  engine::HttpClient::Instance().Send(late);
  while (!late->IsDone()) engine::HttpClient::Instance().Poll(10);
  // The two-second limit only keeps the test from hanging. The outcome must be a refused
  // connection and not a time-out, which shows that nothing listens at the address any more.
  EXPECT_EQ(late->Outcome(), engine::HttpOutcome::ConnectionError);
}

// The sign-in object is driven by hand, without a panel. The time is passed in as a number, so the
// whole waiting period goes by without the test having to wait.
TEST_F(SignInTest, ABrowserThatNeverAnswersEndsTheSignInAtTheTimeOut) {
  platform::OAuthSignIn signIn(SignInSession::Provider(app::SignInType::Apple));
  auto result = signIn.Start(0);
  // The page's address carries the application's language, which SetUp set to "en".
  EXPECT_NE(platform::SystemBrowser::Opened().back().find("&language=en"), std::string::npos);
  // One second before the limit the sign-in must still be open, and at exactly TimeoutSeconds it
  // must end. The two calls fix the boundary from both sides.
  signIn.Update(platform::OAuthSignIn::TimeoutSeconds - 1);
  Frames(2);
  EXPECT_FALSE(result.IsDone());
  signIn.Update(platform::OAuthSignIn::TimeoutSeconds);
  Frames(2);
  ASSERT_TRUE(result.IsDone());
  // The time-out counts as a failure and not as a cancel, since the user did not close anything.
  EXPECT_EQ(result.Result().outcome, platform::SignInResult::Outcome::Failed);
  EXPECT_EQ(result.Result().error, "The sign-in timed out waiting for the browser");
  EXPECT_EQ(signIn.RedirectUri(), "") << "the listener is closed";
}

}  // namespace
