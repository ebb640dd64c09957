// The phrase list of a category on the frame loop: the favourite and exclude
// toggles of its items, clearing all marks, what closing it writes and when
// it asks for the voice pack.
#include <string>
#include <vector>

#include "app/audio/voice_download_manager.h"
#include "app/content/data_service.h"
#include "app/listening/phrase_item.h"
#include "app/listening/phrases_manager_panel.h"
#include "app/pages/categories_manager.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/black_list_manager.h"
#include "app/state/favorite_manager.h"
#include "app/state/point_code.h"
#include "engine/core/scene.h"
#include "engine/files/files.h"
#include "engine/ui/canvas.h"
#include "engine/util/json_record.h"
#include "scene_test_fixture.h"

namespace {

using app::BlackListManager;
using app::FavoriteManager;
using app::PhraseItem;
using app::PhrasesManagerPanel;
using app::PrefsService;

// Opens a category's phrase list in a small scene and compares the icons with the favourite and
// black list managers, the stored settings record and the download requests. SetUp installs a
// content registry owned by the fixture before loading the scene, and subscribes to the events
// that closing a list can raise. Tests then go through Open, click buttons on the items, and go
// through Close, after which the saved record and the counted events are checked. Phrases are
// identified by codes joined from category, index and voice.
std::string Code(int index) { return app::PointCode::Create("en_calm", index, "en_calm_ana"); }

class PhrasesManagerTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    // Points at a member of the fixture and is set before the scene loads, so that its components
    // find the content. TearDown has to clear it again.
    app::DataService::Instance = &registry;
    // The first category has the phrases that get marked. The second shows that work on one
    // category leaves the other alone.
    registry.set_categories(engine::FromJsonText<app::CategoriesObject>(R"({"categories":[
      {"id":"en_calm","name":"Calm","default_voice":"en_calm_ana","audio_version":2,
       "phrases":["I am calm.","I breathe.","I rest.","I am here."]},
      {"id":"en_joy","name":"Joy","default_voice":"en_joy_bo","audio_version":1,"phrases":["I smile."]}]})")
                                .categories);
    // Records the address of each requested pack; the other two arguments are ignored.
    Keep(app::VoiceDownloadManager::OnVoicesDownload.Subscribe(
        [this](const std::string& url, const std::string&, const std::string&) { downloads.push_back(url); }));
    Keep(app::CategoriesManager::OnShouldAllCategoriesUpdate.Subscribe([this] { ++tileRefreshes; }));
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      scene.AddRoot(engine::GameObject::Create("FavoriteManager"))->AddComponent<FavoriteManager>();
      scene.AddRoot(engine::GameObject::Create("BlackListManager"))->AddComponent<BlackListManager>();
      auto canvas = engine::GameObject::Create("Canvas");
      canvas->rect = engine::RectTransform::Stretch();
      canvas->AddComponent<engine::Canvas>();
      auto* panels = canvas->AddChild("PanelsWrapper");
      panels->rect = engine::RectTransform::Stretch();
      // The other panel templates are left unset, so the phrase list is the one this scene is
      // prepared to open.
      panels->AddComponent<app::PanelsWrapper>()->PhrasesManagerPanelTemplate = PhrasesManagerPanel::Template();
      scene.AddRoot(std::move(canvas));
    });
    Frames(1);
  }
  void TearDown() override {
    // The callbacks capture the fixture, so they are released before the scene is taken down. The
    // registry pointer is cleared last, as objects may still use it while they go.
    subscriptions.clear();
    SceneTestFixture::TearDown();
    app::DataService::Instance = nullptr;
  }
  void Keep(engine::Subscription subscription) { subscriptions.push_back(std::move(subscription)); }

  static FavoriteManager& Favorites() { return *FavoriteManager::Instance; }
  static BlackListManager& BlackList() { return *BlackListManager::Instance; }
  // A missing record reads as empty text, so searching it for a code finds nothing instead of
  // failing.
  static std::string Stored() { return PrefsService::AppUserSettings.Get().value_or(""); }

  // The category must be in the registry, as the result of the lookup is dereferenced. Returns the
  // last list found under the manager, or null if none opened, which the callers check first.
  PhrasesManagerPanel* Open(const std::string& categoryId = "en_calm") {
    app::PanelsWrapper::Instance->ShowPhrasesManagerPanel(*registry.GetCategoryById(categoryId));
    Seconds(1);
    std::vector<PhrasesManagerPanel*> lists;
    app::PanelsWrapper::Instance->gameObject()->GetComponentsInChildren(lists);
    return lists.empty() ? nullptr : lists.back();
  }
  // The second of waiting lets the closing work run and the panel go, so the list must not be used
  // afterwards.
  void Close(PhrasesManagerPanel* list) {
    list->HidePanel();
    Seconds(1);
  }
  // The favourite and exclude looks of every item, as "F" / "X" / "-" per phrase.
  static std::string Looks(const PhrasesManagerPanel& list) {
    std::string looks;
    for (const auto* item : list.phraseItems) {
      // Reads the icons and not the managers, so it shows what the user sees. A "!" means both
      // icons are on at once, a state the tests never expect. A favourite at index 1 and an
      // exclusion at index 3 give "-F-X".
      looks += item->IsFavoriteShown() ? (item->IsExcludedShown() ? "!" : "F") : (item->IsExcludedShown() ? "X" : "-");
    }
    return looks;
  }
  // A voice pack on the device for the category, of the version it has.
  void InstallPack(const std::string& categoryId) {
    const auto* category = registry.GetCategoryById(categoryId);
    // Writes the audio file of phrase 0 and records the version with its voice, the same two
    // things the download test resets before each case.
    engine::WriteFileAtomic(app::DataService::GetCategoriesPhrasePath(*category, 0), "mp3");
    PrefsService::SetCategoryLatestVersion(categoryId, category->audio_version, category->default_voice);
  }

  app::DataService registry;
  std::vector<engine::Subscription> subscriptions;
  std::vector<std::string> downloads;
  int tileRefreshes = 0;
};

TEST_F(PhrasesManagerTest, ListsThePhrasesInOrderWithTheirMarks) {
  // The marks are made before the list opens, so the items have to pick them up while they are
  // built.
  Favorites().Add(Code(1), nullptr);
  BlackList().Add("en_calm", 3, nullptr);
  auto* list = Open();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->phraseItems.size(), 4u);
  EXPECT_EQ(list->phraseItems[2]->phrase->text, "I rest.");
  EXPECT_EQ(list->phraseItems[2]->currentPhraseIndex, 2);
  EXPECT_EQ(Looks(*list), "-F-X");
  EXPECT_EQ(list->ScrollView->itemsList.size(), 4u);

  // Opened again for another category, the list holds that one's phrases only.
  list->InitPanel(*registry.GetCategoryById("en_joy"));
  Frames(1);
  ASSERT_EQ(list->phraseItems.size(), 1u);
  EXPECT_EQ(list->phraseItems[0]->phrase->text, "I smile.");
  EXPECT_EQ(list->ScrollView->itemsList.size(), 1u);
}

// Walks one phrase through its states: favourite, excluded, favourite again, then no mark. The
// icons are compared at each step, with the managers beside them, so neither can change alone.
TEST_F(PhrasesManagerTest, FavouriteAndExclusionExcludeEachOther) {
  auto* list = Open();
  ASSERT_NE(list, nullptr);
  auto* item = list->phraseItems[0];

  ASSERT_TRUE(item->FavoriteButton->Click());
  EXPECT_TRUE(Favorites().IsContains(Code(0)));
  EXPECT_EQ(Looks(*list), "F---");

  ASSERT_TRUE(item->BlackListButton->Click());
  EXPECT_TRUE(BlackList().IsPhraseInBlackList("en_calm", 0, -1));
  EXPECT_FALSE(Favorites().IsContains(Code(0))) << "excluding a favourite drops the favourite";
  EXPECT_EQ(Looks(*list), "X---");
  // The favourite's code is gone from the saved text while the list is still open, so this click
  // does not wait for closing.
  EXPECT_EQ(Stored().find(Code(0)), std::string::npos) << "and writes the record";

  ASSERT_TRUE(item->FavoriteButton->Click());
  EXPECT_FALSE(BlackList().IsPhraseInBlackList("en_calm", 0, -1)) << "favouring an excluded phrase clears it";
  EXPECT_EQ(Looks(*list), "F---");

  ASSERT_TRUE(item->FavoriteButton->Click());
  EXPECT_EQ(Looks(*list), "----");
  EXPECT_TRUE(Favorites().GetPhrasesByCategoryId("en_calm").empty());
}

TEST_F(PhrasesManagerTest, ClearAllTurnsEveryIconOffAndWritesOnlyWhenTheListCloses) {
  Favorites().Add(Code(0), nullptr);
  Favorites().Add(Code(2), nullptr);
  // A favourite of another category, which clearing this list must not touch.
  Favorites().Add(app::PointCode::Create("en_joy", 0, "en_joy_bo"), nullptr);
  BlackList().Add("en_calm", 1, nullptr);
  BlackList().Add("en_calm", 3, nullptr);
  auto* list = Open();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Looks(*list), "FXFX");
  // A copy of the record from before the clearing, to show afterwards that the click changed
  // memory alone.
  const std::string before = Stored();

  ASSERT_TRUE(list->ClearStatesButton->Click());
  EXPECT_EQ(Looks(*list), "----");
  EXPECT_TRUE(Favorites().GetPhrasesByCategoryId("en_calm").empty());
  EXPECT_EQ(BlackList().GetPhrasesCount("en_calm"), 0);
  EXPECT_TRUE(Favorites().IsContains(app::PointCode::Create("en_joy", 0, "en_joy_bo")))
      << "other categories keep theirs";
  EXPECT_EQ(Stored(), before) << "nothing written yet";

  int recordWrites = 0;
  // Adds 1 when the changed key is the settings record and 0 for other keys, so unrelated writes
  // during closing are not counted.
  Store().onChanged = [&](const std::string& key) { recordWrites += key == "AppUserSettings"; };
  Close(list);
  // Removed at once because the handler refers to a local variable, which would be gone when a
  // later write called it.
  Store().onChanged = nullptr;
  EXPECT_EQ(recordWrites, 1) << "both marks live in the one record, written once";
  const std::string after = Stored();
  EXPECT_EQ(after.find(Code(0)), std::string::npos);
  EXPECT_EQ(after.find(Code(2)), std::string::npos);
  // Shows that the code was cleared and the record not just emptied: the favourite of the other
  // category is still there.
  EXPECT_NE(after.find("en_joy.0.en_joy_bo"), std::string::npos);
  EXPECT_EQ(tileRefreshes, 1) << "the catalogue refreshes its tiles";
  EXPECT_TRUE(downloads.empty()) << "no marks are left, so no pack is needed";
}

TEST_F(PhrasesManagerTest, ClosingFetchesTheVoicePackOnlyForAMarkedCategoryThatNeedsIt) {
  struct Case {
    const char* name;
    bool mark;
    bool packPresent;
    bool fetched;
  };
  const Case cases[] = {
      {"no marks, no pack", false, false, false},
      {"a mark, no pack", true, false, true},
      {"a mark, the pack of this version present", true, true, false},
  };
  for (const auto& c : cases) {
    downloads.clear();
    // The button toggles. A mark left by the case before would be switched off by the click in the
    // third case, and the category would end up unmarked.
    Favorites().Remove(Code(2), nullptr, true);
    // Version 0 and the missing file together make the pack absent. InstallPack then brings back
    // version 2 for the case that needs it.
    PrefsService::SetCategoryLatestVersion("en_calm", 0, "en_calm_ana");
    engine::RemoveFile(app::DataService::GetCategoriesPhrasePath(*registry.GetCategoryById("en_calm"), 0));
    if (c.packPresent) InstallPack("en_calm");
    auto* list = Open();
    ASSERT_NE(list, nullptr) << c.name;
    if (c.mark) {
      ASSERT_TRUE(list->phraseItems[2]->FavoriteButton->Click()) << c.name;
    }
    Close(list);
    EXPECT_EQ(downloads.size(), c.fetched ? 1u : 0u) << c.name;
    // The count above is not a fatal check, so the list may still be empty here and must be tested
    // before it is indexed.
    if (c.fetched && !downloads.empty()) {
      EXPECT_EQ(downloads[0], app::CategoriesManager::VoicePackUrl("en_calm_ana")) << c.name;
    }
  }
}

TEST_F(PhrasesManagerTest, OfflineTheItemsShowNoButtons) {
  // Set before the list opens, so the items are built in offline mode.
  registry.SetOfflineMode();
  auto* list = Open();
  ASSERT_NE(list, nullptr);
  for (const auto* item : list->phraseItems) {
    // Looks at the whole chain of parents, so it does not matter whether the button itself or a
    // group around it was switched off.
    EXPECT_FALSE(item->FavoriteButton->gameObject()->ActiveInHierarchy());
    EXPECT_FALSE(item->BlackListButton->gameObject()->ActiveInHierarchy());
  }
}

}  // namespace
