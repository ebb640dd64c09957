/*
 * Tests how the user settings record is created, moved from its earlier places, read back, saved
 * and copied to a server. Start loads a scene with the manager in it; a test then changes the
 * manager's `data` and compares it with the text in the preference store. Restart stands for a new
 * run, with the store reopened from disk. The last two tests use a server that echoes requests, so
 * what was sent can be read from the answers. Log lines count as results too, so some tests empty
 * the log before the step they check.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../engine/file_size_limit.h"
#include "app/account/gender_panel.h"
#include "app/content/base_urls.h"
#include "app/net/action_log_events.h"
#include "app/net/id_token_holder.h"
#include "app/net/user_identity.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/receiver_events.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/util/json_record.h"
#include "scene_test_fixture.h"
#include "suite_server.h"
#include "support/small_disk.h"

namespace {

using app::AppUserSettings;
using app::AppUserSettingsManager;
using app::PrefsService;

class AppUserSettingsTest : public apptest::SceneTestFixture {
 protected:
  // The token and the address are static and would carry over into the next test.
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
    // Not an ASSERT, which cannot be used in a function that returns a value.
    EXPECT_NE(AppUserSettingsManager::Instance, nullptr);
    return *AppUserSettingsManager::Instance;
  }

  // Reads the preference store rather than the manager's memory, so checks on it show what was
  // really saved.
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
  // Comparing vectors checks the order of the keys as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "inner_user_id", "apple_user_id", "google_user_id", "vk_user_id",
                                            "yandex_user_id", "name", "email", "pinned_categories", "polling_result",
                                            "user_phrases", "settings", "progress", "favorites", "black_list",
                                            "notifications"}));
  EXPECT_EQ(stored["settings"]["gender"], "female");
  EXPECT_FLOAT_EQ(stored["settings"]["threshold"].get<float>(), 0.757f);
  EXPECT_EQ(stored["settings"]["isEnergyTunnelOn"], true);
  // Comparing dumped text pins the order and the number form inside these objects too, such as 1
  // rather than true.
  EXPECT_EQ(stored["favorites"].dump(), R"({"phrases":[]})");
  EXPECT_EQ(stored["black_list"].dump(), R"({"categories":[]})");
  EXPECT_EQ(stored["notifications"].dump(),
            R"({"isDailyReminder":1,"dailyReminderTime":"14:00","isMorning":1,"morningTime":"09:00",)"
            R"("isEvening":1,"eveningTime":"20:00"})");
  // GetSex sees the new gender through the manager: "female" gives "2".
  EXPECT_EQ(app::ActionLogEvents::GetSex(), "2");
}

TEST_F(AppUserSettingsTest, EarlierBlackListAndFavouritesMoveInOnceAndAreRemoved) {
  PrefsService::SelectedPictureUrl.Erase();
  // The old black list is a value in the store, while the old favourites are a file, so the move
  // has two kinds of source to remove.
  engine::KeyValueStore::Instance().SetString("v7_blackList",
                                              R"({"categories":[{"category_id":"en_calm","phrases":[3,1]}]})");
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
  // A save writes every field, so this short record coming back unchanged shows that the start
  // saved nothing.
  EXPECT_EQ(PrefsService::AppUserSettings.Get(), "{\"id\":\"\"}");
}

TEST_F(AppUserSettingsTest, GenderPrefersTheQuestionnaire) {
  auto& manager = Start();
  EXPECT_EQ(AppUserSettingsManager::GetGender(), std::nullopt);
  // With no questionnaire answer the setting decides. It stays "male" through the cases below, so
  // the first two show the answer winning and the third shows an unknown answer falling back to
  // the setting.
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

  // Changed in memory without a save, so Login itself must keep this record for Logout to bring
  // back.
  manager.data.favorites.phrases = {"en_calm.0.ana"};
  std::vector<bool> statuses;
  auto subscription =
      AppUserSettingsManager::OnUserAuthStatusChanged.Subscribe([&](bool in) { statuses.push_back(in); });
  // The main page's cards show the signed-in user's progress at once.
  int progressRefreshes = 0;
  // The lambda checks the order of events: by the time of a refresh, `statuses` must already hold
  // the sign-in.
  auto refresh = app::ReceiverEvents::OnMainPageProgressNeedToUpdate.Subscribe([&] {
    EXPECT_EQ(statuses, std::vector<bool>{true}) << "after the status change";
    ++progressRefreshes;
  });
  // The record gives its progress as the list [4,4,5] with no total; loading turns it into the
  // total 2 checked below.
  manager.Login(R"({"id":"p1","inner_user_id":"u1","progress":{"categories":[{"id":"c","totalProgress":[4,4,5]}]}})");
  EXPECT_EQ(progressRefreshes, 1);
  EXPECT_EQ(manager.data.id, "p1");
  EXPECT_EQ(manager.data.progress.categories[0].total, 2) << "counts condensed on load";
  EXPECT_EQ(app::UserIdentity::GetProfileIdOrIfNotDeviceId(), "u1");
  EXPECT_EQ(StoredRecord()["id"], "p1");

  manager.Logout();
  // The signed-in record had no favourites, so this one can come only from the record kept at
  // sign-in.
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

// Each case stores a good record with one field of the wrong type: that field
// reads as its default with one error line naming it, the rest (favourites and
// progress among it) is kept, and the text as stored is kept aside.
TEST_F(AppUserSettingsTest, AFieldOfTheWrongTypeReadsAsItsDefaultAndTheRestIsKept) {
  const engine::Json good = engine::Json::parse(
      R"({"id":"p1","name":"Ann","pinned_categories":["en_calm"],"settings":{"delay":6.0,"gender":"female"},)"
      R"("progress":{"categories":[{"id":"en_calm","total":5}]},"favorites":{"phrases":["en_calm.2.ana"]},)"
      R"("notifications":{"isMorning":0}})");
  // `pointer` is where `stored` is put in the good record, `read` is what loading must make of it,
  // and `field` is the name the error line gives.
  struct Case {
    const char* pointer;
    engine::Json stored;
    engine::Json read;
    const char* field;
  };
  // Array positions are left out of the field name, so /progress/categories/0/total is reported as
  // progress.categories.total. The last case replaces a whole object, so "gender" inside it falls
  // back to its default too.
  const std::vector<Case> cases = {
      {"/settings/delay", "slow", 4.0, "settings.delay"},
      {"/name", 7, "", "name"},
      {"/pinned_categories", "en_calm", engine::Json::array(), "pinned_categories"},
      {"/notifications/isMorning", true, 1, "notifications.isMorning"},
      {"/progress/categories/0/total", "5", 0, "progress.categories.total"},
      {"/settings", "fast", engine::Json(app::SettingsProperties{}), "settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    engine::Json stored = good;
    stored[engine::Json::json_pointer(c.pointer)] = c.stored;
    PrefsService::AppUserSettings.Set(stored.dump());
    // Empties the log, so that the lines counted below come from this start alone.
    engine::Log::TakeRecent();

    auto& manager = Start();
    // Going through AppUserSettings fills in the fields the good text leaves out, so just the one
    // named by `pointer` needs changing.
    engine::Json expected = engine::Json(engine::FromJsonText<AppUserSettings>(good.dump()));
    expected[engine::Json::json_pointer(c.pointer)] = c.read;
    EXPECT_EQ(engine::ToJsonText(manager.data), expected.dump());
    std::vector<std::string> errors;
    for (const auto& line : engine::Log::TakeRecent()) {
      if (line.starts_with("<color=red>")) errors.push_back(line);
    }
    ASSERT_EQ(errors.size(), 1u);
    // The space after the name keeps "settings" from matching a line about "settings.delay".
    EXPECT_NE(errors[0].find(std::string("field ") + c.field + " "), std::string::npos) << errors[0];
    EXPECT_EQ(PrefsService::AppUserSettingsBackup.Get(), stored.dump());
    engine::Engine::Instance().Reset();
    Restart();
  }
}

// A kill may fall after any change the move of earlier data makes; stopping
// the run at each change in turn, the next start finds everything, either in
// the stored record or still in its old place, and completes the move.
TEST_F(AppUserSettingsTest, AMoveOfEarlierDataStoppedAfterAnyChangeLosesNothing) {
  // Not a std::exception, so handlers for those do not swallow it on the way out.
  struct Killed {};
  // There is no fixed count: if a move makes 3 store changes, rounds 1 to 3 are stopped and round
  // 4 runs through, is checked and ends the loop.
  for (int killAt = 1;; ++killAt) {
    SCOPED_TRACE(killAt);
    Store().SetString("v7_settingsV1", R"({"delay":9.0})");
    Store().SetString("v7_currentProgress", R"({"categories":[{"id":"en_calm","total":4}]})");
    Store().SetString("v7_blackList", R"({"categories":[{"category_id":"en_calm","phrases":[3]}]})");
    engine::WriteFileAtomic(ContentFile("favorites.json"), R"({"phrases":["en_calm.2.ana"]})");
    int changes = 0;
    // Set after the old data is in place, so those writes are not counted.
    Store().onChanged = [&](const std::string&) {
      if (++changes == killAt) throw Killed{};
    };
    try {
      Load([](engine::Scene& scene) {
        scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<AppUserSettingsManager>();
      });
    } catch (const Killed&) {
    }
    const bool stopped = changes >= killAt;
    // The hook refers to locals of this round and must not outlast them.
    Store().onChanged = nullptr;
    engine::Engine::Instance().Reset();
    Restart();

    const auto& data = Start().data;
    EXPECT_EQ(data.settings.delay, 9.0f);
    ASSERT_EQ(data.progress.categories.size(), 1u);
    EXPECT_EQ(data.progress.categories[0].total, 4);
    ASSERT_EQ(data.black_list.categories.size(), 1u);
    EXPECT_EQ(data.black_list.categories[0].phrases, std::vector<std::int32_t>{3});
    EXPECT_EQ(data.favorites.phrases, std::vector<std::string>{"en_calm.2.ana"});
    // The stored copy must agree with the one in memory, as the old places are empty by now.
    EXPECT_EQ(StoredRecord()["black_list"], engine::Json(data.black_list));
    for (const char* key : {"v7_settingsV1", "v7_currentProgress", "v7_blackList"}) EXPECT_FALSE(Store().HasKey(key));
    EXPECT_FALSE(engine::FileExists(ContentFile("favorites.json")));

    engine::Engine::Instance().Reset();
    // Removes the finished record, which would otherwise be found by the next round's start.
    Store().DeleteAll();
    Restart();
    if (!stopped) break;
  }
}

// A tap whose save meets a full disk: the error is logged, the application
// goes on (the panel the tap answered closes), and once there is room again
// the next save writes the whole record as it is in memory.
TEST_F(AppUserSettingsTest, ATapSavingOnAFullDiskIsLoggedAndTheNextSaveWritesTheWholeRecord) {
  testsupport::SmallDisk disk(folder + "/disk", 1 << 20);
  // The fixture opened its store in the normal folder; it is closed and another opened on the
  // small disk, so that the saves below go there.
  engine::KeyValueStore::Close();
  engine::SetPersistentDataPath(disk.Path());
  engine::KeyValueStore::Open(disk.Path() + "/prefs.db");
  app::GenderPanel* panel = nullptr;
  Load([&](engine::Scene& scene) {
    scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<AppUserSettingsManager>();
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->rect = engine::RectTransform::Stretch();
    canvas->AddComponent<engine::Canvas>();
    panel = app::GenderPanel::Template().Instantiate<app::GenderPanel>(canvas.get());
    scene.AddRoot(std::move(canvas));
  });
  panel->Show();
  Seconds(1);
  auto& manager = *AppUserSettingsManager::Instance;
  manager.data.id = "p1";  // signed in, so the tap's save also asks for the server copy
  // Nothing has been saved yet, so a missing record after the tap shows that the save wrote
  // nothing.
  ASSERT_FALSE(PrefsService::AppUserSettings.IsAvailable());

  // Where no disk can be mounted, a cap on file sizes fails the writes the same way.
  std::optional<FileSizeLimit> cap;
  if (disk.Mounted()) {
    disk.Fill();
  } else {
    cap.emplace(0);
  }
  engine::Log::TakeRecent();
  const engine::Rect r = engine::Layout::ScreenRectOf(*panel->maleButton->gameObject());
  engine::Input::PointerDown({r.x + r.width / 2, r.y + r.height / 2});
  engine::Input::PointerUp({r.x + r.width / 2, r.y + r.height / 2});
  Seconds(1);

  std::vector<std::string> errors;
  for (const auto& line : engine::Log::TakeRecent()) {
    if (line.starts_with("<color=red>")) errors.push_back(line);
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("<color=red>The user settings cannot be saved on the device: ")) << errors[0];
  // Under the size cap the error may read differently, so this text is checked just for the
  // mounted disk.
  if (disk.Mounted()) {
    EXPECT_NE(errors[0].find("database or disk is full"), std::string::npos) << errors[0];
  }
  EXPECT_EQ(manager.data.settings.gender, "male");
  EXPECT_EQ(engine::SceneManager::Find("Canvas/GenderPanel"), nullptr) << "the tap's panel went on to close";
  EXPECT_FALSE(PrefsService::AppUserSettings.IsAvailable());

  disk.Free();
  cap.reset();
  // A new change after the failed save; the record written next must hold both this and the gender
  // from the tap.
  manager.data.pinned_categories = {"en_calm"};
  EXPECT_TRUE(manager.SaveUserData(true));
  EXPECT_EQ(PrefsService::AppUserSettings.Get(), engine::ToJsonText(manager.data));
  EXPECT_EQ(StoredRecord()["settings"]["gender"], "male");
  // `disk` is destroyed when this body ends, before TearDown runs, so the store on it is closed
  // here.
  engine::Engine::Instance().Reset();
  engine::KeyValueStore::Close();
}

TEST_F(AppUserSettingsTest, TheRecordIsStoredInPiecesAndReadsBackWhole) {
  AppUserSettings earlier;
  earlier.inner_user_id = "u1";
  for (const char* id : {"en_calm", "en_love", "en_sleep"}) {
    app::ProgressCategory category;
    category.id = id;
    category.total = 4;
    category.dailyProgresses = {{"01-02-25", {}, 3}, {"02-02-25", {}, 1}};
    earlier.progress.categories.push_back(category);
  }
  earlier.favorites.phrases = {"en_calm.2.en_calm_allison"};
  earlier.black_list.categories = {{"en_love", {1, 4}}};
  // Cut where each category's progress starts and where the favourites start.
  const auto views = engine::ToJsonPieces(earlier).Views();
  // One piece up to the first category, one for each of the 3 categories and one from the
  // favourites on: 1 + 3 + 1 = 5. It is an ASSERT because the indexes below rely on it.
  ASSERT_EQ(views.size(), 5u);
  EXPECT_TRUE(views[0].ends_with(R"("progress":{"categories":[)")) << views[0];
  EXPECT_TRUE(views[1].starts_with(R"({"id":"en_calm",)")) << views[1];
  EXPECT_TRUE(views[3].starts_with(R"({"id":"en_sleep",)")) << views[3];
  EXPECT_TRUE(views[3].ends_with(R"(]},"favorites":)")) << views[3];
  EXPECT_TRUE(views[4].starts_with(R"({"phrases":["en_calm.2.en_calm_allison"]},"black_list":)")) << views[4];

  // Stored whole, as earlier versions did.
  PrefsService::AppUserSettings.Set(engine::ToJsonText(earlier));
  auto& manager = Start();
  EXPECT_EQ(engine::ToJsonText(manager.data), engine::ToJsonText(earlier)) << "the whole stored form is read";
  // This change falls in the last piece, the one to the daily total below in the middle
  // category's, so the two saves touch different pieces.
  manager.data.favorites.phrases.push_back("en_sleep.0.en_sleep_allison");
  ASSERT_TRUE(manager.SaveUserData(false));
  manager.data.progress.categories[1].dailyProgresses[0].total = 5;
  ASSERT_TRUE(manager.SaveUserData(false));
  EXPECT_EQ(PrefsService::AppUserSettings.Get(), engine::ToJsonText(manager.data));

  // A second manager, set up by hand outside a scene, has just the store to read from.
  AppUserSettingsManager next;
  next.Initiate();
  EXPECT_EQ(engine::ToJsonText(next.data), engine::ToJsonText(manager.data)) << "the next start reads it whole";
}

TEST_F(AppUserSettingsTest, ASignedInSaveWithoutAnIdTokenSaysTheServerCopyIsSkipped) {
  auto& manager = Start();
  engine::Log::TakeRecent();
  // Each of these two saves lacks one condition for a server copy: the first has no profile id,
  // the second passes false.
  manager.SaveUserData(true);
  manager.data.id = "p1";
  manager.SaveUserData(false);
  EXPECT_TRUE(engine::Log::TakeRecent().empty()) << "signed out, or no copy asked for: nothing to skip";
  // Now both hold and the token alone is missing; comparing the whole list shows that one line is
  // logged and no more.
  manager.SaveUserData(true);
  EXPECT_EQ(engine::Log::TakeRecent(),
            std::vector<std::string>{"No ID token is held: the user settings are not copied to the server"});
  EXPECT_EQ(StoredRecord()["id"], "p1") << "the device copy is written all the same";
}

// The stand-in server's echo route shows what each copy carried.
class AppUserSettingsServerTest : public AppUserSettingsTest {
 protected:
  // One server serves the whole suite; it is started with the token that the application sends.
  static void SetUpTestSuite() { server_.Start({"--token", app::BaseUrls::apiToken}); }
  static void TearDownTestSuite() { server_.Stop(); }

  // Signs in against the echo route and collects every answer.
  AppUserSettingsManager& SignedIn() {
    // Leaves the profile id empty; the tests set it themselves, as a copy depends on it.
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
  // The inner user id is set to show that it does not stand in for the profile id.
  manager.data.inner_user_id = "u1";
  manager.SaveUserData(true);
  Await(manager.ServerCopiesSent());
  // Leaves time for an answer to a copy that should not have been sent.
  Seconds(0.5);
  EXPECT_TRUE(answers.empty());

  // The same save with the id set does reach the server, so the silence above was the rule.
  manager.data.id = "p1";
  manager.SaveUserData(true);
  Await(manager.ServerCopiesSent());
  ASSERT_EQ(answers.size(), 1u);
  // The echo holds the body as a string, so it is parsed a second time.
  EXPECT_EQ(engine::Json::parse(answers[0]["body"].get<std::string>())["id"], "p1");
}

TEST_F(AppUserSettingsServerTest, SignedInSavesReachTheServerNewestLast) {
  auto& manager = SignedIn();
  manager.data.id = "p1";
  manager.data.inner_user_id = "u1";
  // No frame runs between the saves: the first copy is on its way, the second waits, and the third
  // takes the second's place.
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
