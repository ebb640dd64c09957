#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/listening/receiver_events.h"
#include "app/net/action_log_events.h"
#include "app/net/id_token_holder.h"
#include "app/net/user_identity.h"
#include "app/startup/base_urls.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/prefs_service.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "scene_test_fixture.h"
#include "suite_server.h"

namespace {

using app::AppUserSettings;
using app::AppUserSettingsManager;
using app::PrefsService;

class AppUserSettingsTest : public apptest::SceneTestFixture {
 protected:
  void TearDown() override {
    app::IdTokenHolder::Forget();
    AppUserSettingsManager::profilesBaseUrl.clear();
    apptest::SceneTestFixture::TearDown();
  }

  // The manager as the start scene creates it.
  AppUserSettingsManager& Start() {
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<AppUserSettingsManager>();
    });
    EXPECT_NE(AppUserSettingsManager::Instance, nullptr);
    return *AppUserSettingsManager::Instance;
  }

  static engine::Json StoredRecord() { return engine::Json::parse(PrefsService::AppUserSettings.Get().value()); }
  std::string ContentFile(const std::string& name) const {
    return engine::JoinPath(engine::JoinPath(folder, app::BaseUrls::appDataPath), name);
  }
};

TEST_F(AppUserSettingsTest, FirstChangeCreatesTheRecordWithEveryFieldInOrder) {
  auto& manager = Start();
  EXPECT_FALSE(PrefsService::AppUserSettings.IsAvailable()) << "a fresh start writes nothing";

  manager.settings().gender = "female";
  manager.SaveUserData(true);
  const engine::Json stored = StoredRecord();
  std::vector<std::string> keys;
  for (const auto& [key, value] : stored.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "inner_user_id", "apple_user_id", "google_user_id", "vk_user_id",
                                            "yandex_user_id", "name", "email", "pinned_categories", "polling_result",
                                            "user_phrases", "settings", "progress", "favorites", "black_list",
                                            "notifications"}));
  EXPECT_EQ(stored["settings"]["gender"], "female");
  EXPECT_FLOAT_EQ(stored["settings"]["threshold"].get<float>(), 0.757f);
  EXPECT_EQ(stored["settings"]["isEnergyTunnelOn"], true);
  EXPECT_EQ(stored["favorites"].dump(), R"({"phrases":[]})");
  EXPECT_EQ(stored["black_list"].dump(), R"({"categories":[]})");
  EXPECT_EQ(stored["notifications"].dump(),
            R"({"isDailyReminder":1,"dailyReminderTime":"14:00","isMorning":1,"morningTime":"09:00",)"
            R"("isEvening":1,"eveningTime":"20:00"})");
  EXPECT_EQ(app::ActionLogEvents::GetSex(), "2");
}

TEST_F(AppUserSettingsTest, EarlierBlackListAndFavouritesMoveInOnceAndAreRemoved) {
  PrefsService::SelectedPictureUrl.Erase();
  engine::KeyValueStore::Instance().SetString("v7_blackList", R"({"categories":[{"category_id":"en_calm","phrases":[3,1]}]})");
  engine::WriteFileAtomic(ContentFile("favorites.json"), R"({"phrases":["en_calm.2.ana"]})");

  auto& manager = Start();
  EXPECT_EQ(manager.data.favorites.phrases, std::vector<std::string>{"en_calm.2.ana"});
  ASSERT_EQ(manager.data.black_list.categories.size(), 1u);
  EXPECT_EQ(manager.data.black_list.categories[0].phrases, (std::vector<std::int32_t>{3, 1}));
  EXPECT_FALSE(PrefsService::HasBlackList());
  EXPECT_FALSE(engine::FileExists(ContentFile("favorites.json")));
  EXPECT_EQ(StoredRecord()["black_list"]["categories"][0]["category_id"], "en_calm");

  // A second start finds nothing to move and writes nothing.
  PrefsService::AppUserSettings.Set("{\"id\":\"\"}");
  Restart();
  Start();
  EXPECT_EQ(PrefsService::AppUserSettings.Get(), "{\"id\":\"\"}");
}

TEST_F(AppUserSettingsTest, GenderPrefersTheQuestionnaire) {
  auto& manager = Start();
  EXPECT_EQ(AppUserSettingsManager::GetGender(), std::nullopt);
  manager.settings().gender = "male";
  EXPECT_EQ(AppUserSettingsManager::GetGender(), "male");
  struct Case {
    const char* answer;
    std::optional<std::string> gender;
  };
  for (const Case& c : {Case{"answer_gender_other", "neutral"}, Case{"answer_gender_female", "female"},
                        Case{"something_else", "male"}}) {
    manager.data.polling_result = {{"gender", c.answer}};
    EXPECT_EQ(AppUserSettingsManager::GetGender(), c.gender) << c.answer;
  }
}

TEST_F(AppUserSettingsTest, SignInKeepsTheSignedOutRecordAndSignOutBringsItBack) {
  auto& manager = Start();
  manager.Logout();
  EXPECT_EQ(engine::ToJsonText(manager.data), engine::ToJsonText(AppUserSettings{})) << "no default: a new record";

  manager.data.favorites.phrases = {"en_calm.0.ana"};
  std::vector<bool> statuses;
  auto subscription = AppUserSettingsManager::OnUserAuthStatusChanged.Subscribe([&](bool in) { statuses.push_back(in); });
  // The main page's cards show the signed-in user's progress at once.
  int progressRefreshes = 0;
  auto refresh = app::ReceiverEvents::OnMainPageProgressNeedToUpdate.Subscribe([&] {
    EXPECT_EQ(statuses, std::vector<bool>{true}) << "after the status change";
    ++progressRefreshes;
  });
  manager.Login(R"({"id":"p1","inner_user_id":"u1","progress":{"categories":[{"id":"c","totalProgress":[4,4,5]}]}})");
  EXPECT_EQ(progressRefreshes, 1);
  EXPECT_EQ(manager.data.id, "p1");
  EXPECT_EQ(manager.data.progress.categories[0].total, 2) << "counts condensed on load";
  EXPECT_EQ(app::UserIdentity::GetProfileIdOrIfNotDeviceId(), "u1");
  EXPECT_EQ(StoredRecord()["id"], "p1");

  manager.Logout();
  EXPECT_EQ(manager.data.favorites.phrases, std::vector<std::string>{"en_calm.0.ana"});
  EXPECT_EQ(statuses, (std::vector<bool>{true, false}));
  EXPECT_EQ(progressRefreshes, 1) << "signing out restarts the scenes instead";
  EXPECT_NE(app::UserIdentity::GetProfileIdOrIfNotDeviceId(), "u1");
}

TEST_F(AppUserSettingsTest, AnUnreadableRecordIsKeptAsideAndANewOneUsed) {
  PrefsService::AppUserSettings.Set("{\"id\": 7, broken");
  auto& manager = Start();
  EXPECT_EQ(PrefsService::AppUserSettingsBackup.Get(), "{\"id\": 7, broken");
  EXPECT_EQ(engine::ToJsonText(manager.data), engine::ToJsonText(AppUserSettings{}));
  EXPECT_TRUE(engine::Log::Contains("cannot be read"));
}

// The stand-in server's echo route shows what each copy carried.
class AppUserSettingsServerTest : public AppUserSettingsTest {
 protected:
  static void SetUpTestSuite() { server_.Start({"--token", app::BaseUrls::apiToken}); }
  static void TearDownTestSuite() { server_.Stop(); }

  // Signs in against the echo route and collects every answer.
  AppUserSettingsManager& SignedIn() {
    auto& manager = Start();
    AppUserSettingsManager::profilesBaseUrl = server_->AppUrl() + "/__echo?user=";
    app::IdTokenHolder::Keep("test-token");
    subscription_ = AppUserSettingsManager::OnServerCopyAnswered.Subscribe(
        [this](std::string answer) { answers.push_back(engine::Json::parse(answer)); });
    return manager;
  }

  std::vector<engine::Json> answers;
  engine::Subscription subscription_;
  static inline apptest::SuiteServer server_;
};

TEST_F(AppUserSettingsServerTest, NoCopyIsSentWhileTheProfileIdIsEmpty) {
  auto& manager = SignedIn();
  manager.data.inner_user_id = "u1";
  manager.SaveUserData(true);
  Await(manager.ServerCopiesSent());
  Seconds(0.5);
  EXPECT_TRUE(answers.empty());

  // The same save with the id set does reach the server, so the silence above was the rule.
  manager.data.id = "p1";
  manager.SaveUserData(true);
  Await(manager.ServerCopiesSent());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(engine::Json::parse(answers[0]["body"].get<std::string>())["id"], "p1");
}

TEST_F(AppUserSettingsServerTest, SignedInSavesReachTheServerNewestLast) {
  auto& manager = SignedIn();
  manager.data.id = "p1";
  manager.data.inner_user_id = "u1";
  for (const char* name : {"first", "second", "third"}) {
    manager.data.name = name;
    manager.SaveUserData(true);
  }
  Await(manager.ServerCopiesSent());

  ASSERT_EQ(answers.size(), 2u) << "the second copy was replaced while the first was in flight";
  EXPECT_EQ(answers[0]["method"], "PUT");
  EXPECT_EQ(answers[0]["headers"]["Authorization"], "Bearer test-token");
  EXPECT_EQ(answers[0]["headers"]["Token"], app::BaseUrls::apiToken);
  EXPECT_EQ(engine::Json::parse(answers[0]["body"].get<std::string>())["name"], "first");
  EXPECT_EQ(engine::Json::parse(answers[1]["body"].get<std::string>())["name"], "third");
  EXPECT_EQ(answers[1]["body"], PrefsService::AppUserSettings.Get().value());
}

}  // namespace
