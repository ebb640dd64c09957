// The own phrases' store in the user record, the play list and its point
// codes, and the start of a listening once the voice is ready.
#include <string>
#include <vector>

#include "app/content/data_service.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_downloader.h"
#include "app/ownphrases/my_phrases_manager.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/files/files.h"
#include "engine/util/guid.h"
#include "engine/util/json_record.h"
#include "scene_test_fixture.h"

namespace {

using app::MyPhraseCategoryItem;
using app::MyPhraseItem;
using app::MyPhrasesData;
using app::MyPhrasesManager;

// Runs the phrase store over three places that must agree: the static MyPhrasesData, the record
// AppUserSettingsManager holds in memory, and its JSON text in PrefsService. Tests change the
// store through MyPhrasesData and read the saved text back with StoredRecord, so a change that
// stayed in memory would fail them. The selection for a listening is static and outlives a scene,
// which is why it is reset before and after each test.
class MyPhrasesTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    app::PrefsService::SetLanguage("en");
    registry.set_voices({{"en_ana", "Ana", "female"}, {"en_tom", "Tom", "male"}});
    // Instance points at a member of the fixture, so it must be cleared before the fixture is
    // destroyed.
    app::DataService::Instance = &registry;
    MyPhrasesData::currentPhrasesToListening.reset();
  }
  void TearDown() override {
    MyPhrasesData::currentPhrasesToListening.reset();
    SceneTestFixture::TearDown();
    // Cleared after the scene has been torn down, so components still find the registry while they
    // go.
    app::DataService::Instance = nullptr;
  }
  // The main scene over a user record stored as `stored`.
  void StartScene(const app::AppUserSettings& stored = {}) {
    // The record has to be in the preferences before the scene loads, because the settings manager
    // takes it from there.
    app::PrefsService::AppUserSettings.Set(engine::ToJsonText(stored));
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      app::BuildMainScene(scene);
    });
    Frames(2);
  }
  // Parses the saved text anew on each call and not the manager's copy. With nothing saved, "{}"
  // gives a record of defaults with no phrase containers.
  static app::AppUserSettings StoredRecord() {
    return engine::FromJsonText<app::AppUserSettings>(app::PrefsService::AppUserSettings.Get().value_or("{}"));
  }
  // Each call makes a new id, so a test that later compares ids or asks for a recording's path has
  // to keep the returned item.
  static MyPhraseItem Phrase(const std::string& text, const std::string& categoryId = "", bool active = true) {
    return MyPhraseItem{engine::NewGuid(), text, categoryId, active};
  }
  static MyPhraseCategoryItem Category(const std::string& name, bool active = true) {
    MyPhraseCategoryItem category;
    category.id = engine::NewGuid();
    category.name = name;
    category.active = active;
    return category;
  }
  // The tests ask only whether a recording exists, so its content doesn't matter. Callers create
  // the folder first.
  static void Touch(const std::string& path) { engine::WriteFileAtomic(path, "x"); }

  app::DataService registry;
};

// The record starts with a "ru" container alone while the language is "en". The first read finds
// no container for "en" and appends an empty one at index 1, leaving index 0 as it was.
TEST_F(MyPhrasesTest, TheContainerOfTheLanguageIsCreatedOnFirstReadAndStoredWithTheNextSave) {
  app::AppUserSettings stored;
  stored.user_phrases.push_back({"ru", {{"p1", "Я спокоен.", "", true}}, {}});
  StartScene(stored);
  EXPECT_TRUE(MyPhrasesData::GetPhraseItems().empty()) << "another language's phrases are not ours";
  EXPECT_TRUE(MyPhrasesData::GetPhrasesCategories(false).empty());
  // An assertion that ends the test, since the next line indexes the second container.
  ASSERT_EQ(app::AppUserSettingsManager::Instance->data.user_phrases.size(), 2u);
  EXPECT_EQ(app::AppUserSettingsManager::Instance->data.user_phrases[1].language, "en");

  MyPhrasesData::AddNewPhrase(Phrase("I am calm."));
  const auto record = StoredRecord();
  ASSERT_EQ(record.user_phrases.size(), 2u);
  EXPECT_EQ(record.user_phrases[0].phraseItems.size(), 1u) << "the other language is kept";
  ASSERT_EQ(record.user_phrases[1].phraseItems.size(), 1u);
  EXPECT_EQ(record.user_phrases[1].phraseItems[0].phrase, "I am calm.");
}

// Four phrases go in under two names, so two categories and two events are expected. The category
// is looked up by its name: the last call passes icon 5 and true, finds the first category and
// adds only the phrase, so the icon stays 0 and the flag false.
TEST_F(MyPhrasesTest, PhrasesAddedUnderOneCategoryNameShareItsCategoryNowAndLater) {
  StartScene();
  int added = 0;
  auto subscription = MyPhrasesData::OnCategoryAdded.Subscribe([&](const MyPhraseCategoryItem&) { ++added; });
  MyPhrasesData::AddUserPhraseToCategory("How do I sleep?", "I rest.", 0, false);
  MyPhrasesData::AddUserPhraseToCategory("How do I sleep?", "I breathe.", 0, false);
  MyPhrasesData::AddUserPhraseToCategory("Something else", "I am here.", 0, false);
  // Asked again later, after a restart.
  MyPhrasesData::AddUserPhraseToCategory("How do I sleep?", "I let go.", 5, true);

  const auto categories = MyPhrasesData::GetPhrasesCategories(false);
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(added, 2);
  EXPECT_EQ(categories[0].icon, 0) << "the stored category keeps its own icon and flags";
  EXPECT_FALSE(categories[0].pollingCategory);
  std::vector<std::string> inFirst;
  for (const auto& phrase : MyPhrasesData::GetPhraseItems()) {
    if (phrase.categoryId == categories[0].id) inFirst.push_back(phrase.phrase);
  }
  EXPECT_EQ(inFirst, (std::vector<std::string>{"I rest.", "I breathe.", "I let go."}));
  EXPECT_EQ(StoredRecord().user_phrases.at(0).categories.size(), 2u);
}

// Of the four phrases, "a" is active but sits in a category that is off, "c" is itself off, "b"
// passes both conditions, and "d" has no category that could hide it. What remains is "b" and "d",
// in the order they were added.
TEST_F(MyPhrasesTest, TheListeningOfAllPhrasesTakesActivePhrasesOfActiveCategoriesInStoredOrder) {
  StartScene();
  const auto on = Category("On");
  const auto off = Category("Off", false);
  MyPhrasesData::AddCategory(on);
  MyPhrasesData::AddCategory(off);
  MyPhrasesData::AddNewPhrase(Phrase("a", off.id));
  MyPhrasesData::AddNewPhrase(Phrase("b", on.id));
  MyPhrasesData::AddNewPhrase(Phrase("c", on.id, false));
  MyPhrasesData::AddNewPhrase(Phrase("d"));
  std::vector<std::string> texts;
  for (const auto& phrase : MyPhrasesData::GetActivePhraseItems()) texts.push_back(phrase.phrase);
  EXPECT_EQ(texts, (std::vector<std::string>{"b", "d"})) << "an inactive category hides its active phrase";

  // This phrase was never added to the store, so getting it back shows that a selection replaces
  // the stored list and isn't matched against it.
  MyPhrasesData::SetCurrentPhrasesToListening(std::vector<MyPhraseItem>{Phrase("chosen")});
  ASSERT_EQ(MyPhrasesData::GetActivePhraseItems().size(), 1u);
  EXPECT_EQ(MyPhrasesData::GetActivePhraseItems()[0].phrase, "chosen") << "a selection is taken as it is";
}

TEST_F(MyPhrasesTest, RemovingACategoryTakesItsPhrasesAndTheirRecordingsInOneSave) {
  StartScene();
  const auto gone = Category("Gone");
  const auto kept = Category("Kept");
  MyPhrasesData::AddCategory(gone);
  MyPhrasesData::AddCategory(kept);
  const auto inGone = Phrase("a", gone.id);
  const auto inKept = Phrase("b", kept.id);
  MyPhrasesData::AddNewPhrase(inGone);
  MyPhrasesData::AddNewPhrase(inKept);
  // Both recordings go into the folder of the "myOwn" voice, which must exist before they are
  // written.
  engine::CreateDirectories(app::MyPhrasesDownloader::GetCurrentPath("myOwn", false));
  Touch(MyPhrasesData::GetMyVoicePath(inGone));
  Touch(MyPhrasesData::GetMyVoicePath(inKept));

  int removedEvents = 0;
  // The handler reads the saved text, not memory, so it fixes the order: event first, save second.
  // A listener that needs the new state can't get it from the preferences at this point.
  auto subscription = MyPhrasesData::OnCategoryRemoved.Subscribe([&] {
    ++removedEvents;
    // Raised before the save: the record on the device still holds both.
    EXPECT_EQ(StoredRecord().user_phrases.at(0).phraseItems.size(), 2u);
  });
  MyPhrasesData::RemoveCategoryWithPhrases(gone);
  EXPECT_EQ(removedEvents, 1);
  // Category and phrase are both gone from the saved record after the one call, with no further
  // save by the test.
  const auto stored = StoredRecord().user_phrases.at(0);
  ASSERT_EQ(stored.categories.size(), 1u);
  EXPECT_EQ(stored.categories[0].id, kept.id);
  ASSERT_EQ(stored.phraseItems.size(), 1u);
  EXPECT_EQ(stored.phraseItems[0].id, inKept.id);
  EXPECT_FALSE(engine::FileExists(MyPhrasesData::GetMyVoicePath(inGone))) << "no recording left without its phrase";
  EXPECT_TRUE(engine::FileExists(MyPhrasesData::GetMyVoicePath(inKept)));
}

// A point code is the category id, or "myall_phrases" without one, then the position, then "cat".
// The position counts through the whole listening from 0 and doesn't restart in a category: the
// only phrase of cat-1 is third in the list and gets 2.
TEST_F(MyPhrasesTest, PointCodesNameTheCategoryOrAllPhrasesAndThePositionInTheListening) {
  app::AppUserSettings stored;
  // One phrase without the key at all, as older data has it, one with it empty, one in a category.
  stored.user_phrases.push_back({"en", {{"p0", "x", "", true}, {"p1", "y", "", true}, {"p2", "z", "cat-1", true}}, {}});
  std::string json = engine::ToJsonText(stored);
  // The trailing comma is cut out with the key, so the text remains valid JSON.
  const std::string emptyKey = R"("categoryId":"",)";
  // Only the first match goes, which is p0's; p1 keeps its empty key. If the serializer wrote the
  // key differently, find would return npos and replace would throw, so the test can't pass
  // without the case it is for.
  json.replace(json.find(emptyKey), emptyKey.size(), "");
  // Set directly and not through StartScene, which would serialize a record again and bring the
  // missing key back.
  app::PrefsService::AppUserSettings.Set(json);
  Load([](engine::Scene& scene) {
    scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
  });
  const auto entities = MyPhrasesManager::GeneratePhrasesEntities("en_ana");
  EXPECT_EQ(entities.names, (std::vector<std::string>{"myall_phrases.0.cat", "myall_phrases.1.cat", "cat-1.2.cat"}));
  EXPECT_EQ(entities.texts, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(entities.paths[0], engine::JoinPath(app::MyPhrasesDownloader::GetCurrentPath("en_ana", true),
                                                "9dd4e461268c8034f5c8564e155c67a6.mp3"))
      << "the MD5 of the text names the file";
}

TEST_F(MyPhrasesTest, APhraseTextReachesAFileNameOnlyAsItsHash) {
  for (const std::string text : {"../../applicationdata/config", "a/b", "", "I am calm.\n"}) {
    const auto name = MyPhrasesData::VoicedFileName(text, ".mp3");
    ASSERT_TRUE(name.has_value()) << text;
    // 32 hexadecimal digits of the MD5 and 4 characters of ".mp3", whatever the length of the
    // text; the empty text gets a name too.
    EXPECT_EQ(name->size(), 36u) << text;
    // The first character that isn't a hexadecimal digit is the extension's dot at index 32, so no
    // slash or dot of the text gets into the name.
    EXPECT_EQ(name->find_first_not_of("0123456789abcdef"), 32u) << text;
  }
}

TEST_F(MyPhrasesTest, TheOwnVoiceWithoutRecordingsShowsTheAttentionPanelAndStartsNothing) {
  StartScene();
  MyPhrasesData::AddNewPhrase(Phrase("not recorded"));
  int started = 0;
  auto subscription = MyPhrasesManager::OnMyPhrasesListeningStart.Subscribe(
      [&](const std::vector<std::string>&, const std::vector<std::string>&, const std::vector<std::string>&) {
        ++started;
      });
  // Stands in for the end of a voice download: the manager reacts to this event by starting the
  // listening or showing the panel.
  app::MyPhrasesDownloader::OnVoicesDownloaded.Invoke("myOwn");
  Frames(1);
  EXPECT_EQ(started, 0);
  EXPECT_NE(engine::SceneManager::Find("//MyOwnPhrasesAttentionPanel"), nullptr);

  // Once one phrase has its recording, that phrase alone plays.
  const auto recorded = Phrase("recorded");
  // The first phrase stays in the store without a recording, so the second start has to leave it
  // out and not refuse the whole list.
  MyPhrasesData::AddNewPhrase(recorded);
  engine::CreateDirectories(app::MyPhrasesDownloader::GetCurrentPath("myOwn", false));
  Touch(MyPhrasesData::GetMyVoicePath(recorded));
  std::vector<std::string> paths;
  auto again = MyPhrasesManager::OnMyPhrasesListeningStart.Subscribe(
      [&](const std::vector<std::string>&, const std::vector<std::string>& p, const std::vector<std::string>&) {
        paths = p;
      });
  app::MyPhrasesDownloader::OnVoicesDownloaded.Invoke("myOwn");
  // The first subscription still counts, so 1 covers both invocations: none for the first, one for
  // the second.
  EXPECT_EQ(started, 1);
  EXPECT_EQ(paths, std::vector<std::string>{MyPhrasesData::GetMyVoicePath(recorded)});
}

}  // namespace
