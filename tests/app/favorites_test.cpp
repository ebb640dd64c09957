/*
 * Runs the favourites and exclusion managers against a real user record and checks the record, the
 * stored settings, the point colours and the cards they leave behind. Both managers change one
 * shared record in memory, and a save by either writes the whole of it, so many tests compare the
 * live record with the stored text to see when a change is written. Start must be called before a
 * manager is used, and anything the record should already hold must be stored before that. Codes
 * join a category id, a phrase index and a voice with dots, and the phrase registry turns them
 * into text and audio paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/content/data_service.h"
#include "app/pages/favorites_phrase.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/black_list_manager.h"
#include "app/state/favorite_manager.h"
#include "app/state/point_code.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/ui/canvas.h"
#include "engine/util/json_record.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"
#include "scene_test_fixture.h"

namespace {

using app::BlackListManager;
using app::FavoriteManager;
using app::FavoritesPhrase;
using app::PrefsService;

// Six different colours, so that a dot or an impulse painted with another state's colour, or with
// its partner's, fails the comparison.
const engine::Color Unmarked{1, 1, 1, 1};
const engine::Color UnmarkedImpulse{0.9f, 0.9f, 1, 1};
const engine::Color Gold{1, 0.8f, 0.3f, 1};
const engine::Color GoldImpulse{1, 0.9f, 0.5f, 1};
const engine::Color Grey{0.4f, 0.4f, 0.5f, 0.5f};
const engine::Color GreyImpulse{0.4f, 0.4f, 0.5f, 0.2f};

// The user record, both managers, a small registry, a card container and a
// listening path of real world points, on a fresh store.
class FavoritesTest : public apptest::SceneTestFixture {
 protected:
  // Puts this fixture's own registry in place of the service instance before a test builds its
  // scene. Two English categories and one Russian one are enough to check lookups by category as
  // well as filtering by language.
  void SetUp() override {
    SceneTestFixture::SetUp();
    app::DataService::Instance = &registry;
    registry.set_categories(engine::FromJsonText<app::CategoriesObject>(R"({"categories":[
      {"id":"en_calm","name":"Calm","default_voice":"en_calm_ana","phrases":["I am calm.","I breathe.","I rest."]},
      {"id":"en_joy","name":"Joy","default_voice":"en_joy_bo","phrases":["I smile."]},
      {"id":"ru_1","name":"Покой","default_voice":"ru_1_alena","phrases":["Я спокоен."]}]})")
                                .categories);
    PrefsService::SetLanguage("en");
  }
  // The hook is static and outlives the test, while the lambdas tests put there refer to locals
  // that are gone by now. It is therefore cleared before the scene is torn down. The registry
  // pointer goes last, so it is still valid while the scene's objects are taken apart.
  void TearDown() override {
    FavoriteManager::refreshFavoritesPage = nullptr;
    FavoriteManager::isOnlyFavoritePlayed = false;
    SceneTestFixture::TearDown();
    app::DataService::Instance = nullptr;
  }

  // Builds the scene and is called by the tests themselves, not by SetUp, so that a test can write
  // a stored record first, as BadStoredCodesAreIgnored does.
  void Start() {
    Load([this](engine::Scene& scene) {
      // The settings manager is added ahead of the two managers because it holds the record their
      // changes go into.
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      auto* favorites = scene.AddRoot(engine::GameObject::Create("FavoriteManager"))->AddComponent<FavoriteManager>();
      favorites->FavoritePointColor = Gold;
      favorites->FavoritePointImpulseColor = GoldImpulse;
      favorites->PhraseTemplate = FavoritesPhrase::Template();
      auto* blackList = scene.AddRoot(engine::GameObject::Create("BlackListManager"))->AddComponent<BlackListManager>();
      blackList->BlackPointColor = Grey;
      blackList->BlackPointImpulseColor = GreyImpulse;
      auto canvas = engine::GameObject::Create("Canvas");
      canvas->rect = engine::RectTransform::Stretch();
      canvas->AddComponent<engine::Canvas>();
      cards = canvas->AddChild("Favorites");
      cards->rect = engine::RectTransform::Stretch();
      scene.AddRoot(std::move(canvas));
      path = scene.AddRoot(engine::GameObject::Create("Path"));
    });
    ASSERT_NE(FavoriteManager::Instance, nullptr);
    ASSERT_NE(BlackListManager::Instance, nullptr);
    // Both managers get the same unmarked colours, since either may have to restore a point once
    // its own mark is removed. This comes after Load because the instances exist only once the
    // scene is up.
    Favorites().SetDefaultPointColors(Unmarked, UnmarkedImpulse);
    BlackList().SetDefaultPointColors(Unmarked, UnmarkedImpulse);
  }

  static FavoriteManager& Favorites() { return *FavoriteManager::Instance; }
  static BlackListManager& BlackList() { return *BlackListManager::Instance; }
  // The live record in memory. Stored, below, parses what was last written, so a change that is
  // visible here but not there is one still waiting for a save.
  static app::AppUserSettings& Record() { return app::AppUserSettingsManager::Instance->data; }
  static engine::Json Stored() { return engine::Json::parse(PrefsService::AppUserSettings.Get().value_or("{}")); }
  // A record that was never written, or has no favourites entry, counts as an empty list, so tests
  // can ask before the first save.
  static std::vector<std::string> StoredFavorites() {
    auto stored = Stored();
    if (!stored.contains("favorites")) return {};
    return stored["favorites"]["phrases"].get<std::vector<std::string>>();
  }

  // A phrase point as the listening path lays it out: its dot and its impulse effect.
  engine::GameObject* AddPoint(const std::string& code) {
    // The point starts in the unmarked colours, and its child must be called "Impulse", the name
    // the Impulse helper looks up. Creating it marks nothing, even when its code is already a
    // favourite; colours change when the point is handed to a manager call.
    auto* point = path->AddChild(code);
    point->AddComponent<engine::SpriteRenderer>()->color = Unmarked;
    point->AddChild("Impulse")->AddComponent<engine::ParticleSystem>()->startColor = UnmarkedImpulse;
    return point;
  }
  static engine::Color Dot(const engine::GameObject* point) {
    return point->GetComponent<engine::SpriteRenderer>()->color;
  }
  static engine::Color Impulse(const engine::GameObject* point) {
    return point->FindChild("Impulse")->GetComponent<engine::ParticleSystem>()->startColor;
  }

  // Collects the live cards in child order. Destroyed ones may still be among the children, and
  // counting them would make a removal look as if it had failed.
  std::vector<FavoritesPhrase*> Cards() const {
    std::vector<FavoritesPhrase*> out;
    for (const auto& child : cards->Children()) {
      if (!child->IsDestroyed()) out.push_back(child->GetComponent<FavoritesPhrase>());
    }
    return out;
  }
  // Counts whole lines that match exactly. The history may already hold equal lines, so tests take
  // the count before and after an action and compare the difference.
  static std::size_t LogLinesEqualTo(const std::string& line) {
    const auto& history = engine::Log::History();
    return static_cast<std::size_t>(std::count(history.begin(), history.end(), line));
  }

  app::DataService registry;
  engine::GameObject* cards = nullptr;
  engine::GameObject* path = nullptr;
};

// A phrase cannot end up both favourite and excluded when it is marked through its point: each
// mark removes the other. The test goes through both directions and then the one case where the
// two stay side by side.
TEST_F(FavoritesTest, AFavouriteClearsItsExclusionAndExcludingAPointDropsItsFavourite) {
  Start();
  BlackList().Add("en_calm", 1, nullptr);
  EXPECT_EQ(Stored()["black_list"].dump(), R"({"categories":[{"category_id":"en_calm","phrases":[1]}]})");

  const std::string removal = "<color=red>BLACKLIST REMOVE:</color> Phrase: 1 from en_calm, total 0";
  // Baseline for the exact log line. The "total 0" in it is the number of exclusions left in the
  // category after the removal.
  const auto logged = LogLinesEqualTo(removal);
  Favorites().Add("en_calm.1.en_calm_ana", nullptr);
  EXPECT_TRUE(Favorites().IsContains("en_calm.1.en_calm_ana"));
  // The -1 is no valid position, so the lookup has to find the category by its id.
  EXPECT_FALSE(BlackList().IsPhraseInBlackList("en_calm", 1, -1));
  EXPECT_EQ(Stored()["black_list"]["categories"][0]["phrases"].dump(), "[]") << "the exclusion's removal is written";
  EXPECT_EQ(LogLinesEqualTo(removal) - logged, 1u);
  // The stored text has the exclusion gone but no favourite in it. As a save writes the whole
  // record, the exclusion was removed and written before the favourite joined the record.
  EXPECT_TRUE(StoredFavorites().empty()) << "adding a favourite waits for the next save";

  auto* point = AddPoint("en_calm.1.en_calm_ana");
  // Given a point, the exclusion drops the favourite as well. Dropping a favourite restores the
  // unmarked colour, so grey must be the last colour applied; the checks below would show a wrong
  // order.
  BlackList().Add("en_calm", 1, point);
  EXPECT_FALSE(Favorites().IsContains("en_calm.1.en_calm_ana"));
  EXPECT_TRUE(StoredFavorites().empty());
  EXPECT_EQ(Stored()["black_list"]["categories"][0]["phrases"].dump(), "[1]");
  EXPECT_EQ(Dot(point), Grey);
  EXPECT_EQ(Impulse(point), GreyImpulse);

  // Excluding from the phrase list passes no point: the favourite is left to the list to drop.
  Favorites().Add("en_joy.0.en_joy_bo", nullptr);
  // With a null point the exclusion leaves the favourite alone, so for this phrase both marks now
  // exist together.
  BlackList().Add("en_joy", 0, nullptr);
  EXPECT_TRUE(Favorites().IsContains("en_joy.0.en_joy_bo"));
}

// Toggle looks at the current state to choose between adding and removing; its last argument says
// whether a removal is written. The same sequence is run for favourites and then for exclusions on
// one point.
TEST_F(FavoritesTest, TogglingTwiceReturnsToTheFirstStateAndNothingIsStoredTwice) {
  Start();
  const std::string code = "en_calm.2.en_calm_ana";
  auto* point = AddPoint(code);

  Favorites().Toggle(code, point, false);
  EXPECT_EQ(Dot(point), Gold);
  EXPECT_EQ(Impulse(point), GoldImpulse);
  // The code is already a favourite here, and adding it again must leave a single entry, or one
  // later removal might not clear it.
  Favorites().Add(code, point);
  EXPECT_EQ(Record().favorites.phrases, std::vector<std::string>{code});
  Favorites().Toggle(code, point, true);
  EXPECT_TRUE(Record().favorites.phrases.empty());
  EXPECT_EQ(Dot(point), Unmarked) << "unmarked restores the path's own colour";
  EXPECT_EQ(Impulse(point), UnmarkedImpulse);
  EXPECT_TRUE(StoredFavorites().empty()) << "the removal is written";

  BlackList().Toggle("en_calm", 2, point, false);
  // Repeats the exclusion on a phrase that is already excluded; the list must still hold index 2
  // once.
  BlackList().Add("en_calm", 2, point);
  EXPECT_EQ(BlackList().GetPhrases("en_calm"), std::vector<std::int32_t>{2});
  EXPECT_EQ(Dot(point), Grey);
  BlackList().Toggle("en_calm", 2, point, true);
  EXPECT_EQ(BlackList().GetPhrasesCount("en_calm"), 0);
  EXPECT_EQ(Dot(point), Unmarked);
  EXPECT_EQ(Impulse(point), UnmarkedImpulse);
  // Removing the last index leaves the category's entry in the record with an empty list. The
  // entry itself is not deleted, so positions of later categories do not shift.
  EXPECT_EQ(Stored()["black_list"].dump(), R"({"categories":[{"category_id":"en_calm","phrases":[]}]})");
}

TEST_F(FavoritesTest, CategoryQueriesKeepStoredOrderAndCreateEmptyEntries) {
  Start();
  for (const char* code : {"en_calm.2.en_calm_ana", "en_joy.0.en_joy_bo", "en_calm.0.en_calm_ana"})
    Favorites().Add(code, nullptr);
  // The order is that of adding, 2 before 0, not that of the phrase numbers. The code of en_joy
  // added between them is left out.
  EXPECT_EQ(Favorites().GetPhrasesByCategoryId("en_calm"),
            (std::vector<std::string>{"en_calm.2.en_calm_ana", "en_calm.0.en_calm_ana"}));
  EXPECT_EQ(Favorites().GetPhraseIdsByCategoryId("en_calm"), (std::vector<int>{2, 0}));
  EXPECT_TRUE(Favorites().GetPhraseIdsByCategoryId("en_cal").empty()) << "the whole id must match";

  // Even a question creates an entry: asking for a count or a list of an unknown category appends
  // an empty one to the record. Together with the two made by the favourites' adds, that gives
  // en_calm, en_joy, en_new and en_other, four in all.
  EXPECT_EQ(BlackList().GetPhrasesCount("en_new"), 0);
  EXPECT_TRUE(BlackList().GetPhrases("en_other").empty());
  // The registry has a single phrase in en_joy, yet indexes 3 and 1 are accepted: exclusions are
  // not checked against the phrases that exist.
  BlackList().Add("en_joy", 3, nullptr);
  BlackList().Add("en_joy", 1, nullptr);
  EXPECT_EQ(BlackList().GetPhrases("en_joy"), (std::vector<std::int32_t>{3, 1}));
  ASSERT_EQ(Record().black_list.categories.size(), 4u) << "entries in the order first asked for";
  EXPECT_EQ(Record().black_list.categories[0].category_id, "en_calm") << "the favourites' adds asked first";
  EXPECT_EQ(Record().black_list.categories[2].category_id, "en_new");
  EXPECT_EQ(BlackList().GetIndexOfCategory("en_joy"), 1);

  // The position callers pass is trusted only while it still names the category.
  EXPECT_TRUE(BlackList().IsPhraseInBlackList("en_joy", 1, 1));
  // Position 0 belongs to en_calm and 99 lies past the end. Both must fall back to a search by id
  // and still find the exclusion.
  EXPECT_TRUE(BlackList().IsPhraseInBlackList("en_joy", 1, 0));
  EXPECT_TRUE(BlackList().IsPhraseInBlackList("en_joy", 1, 99));
  // Position 1 is en_joy, where phrase 1 is excluded. Using it without comparing ids would answer
  // true for en_calm, whose list is empty.
  EXPECT_FALSE(BlackList().IsPhraseInBlackList("en_calm", 1, 1));
}

TEST_F(FavoritesTest, OnlyTheCurrentLanguagesFavouritesAreShownAndPlayed) {
  Start();
  for (const char* code : {"en_calm.0.en_calm_ana", "ru_1.0.ru_1_alena", "en_joy.0.en_joy_bo"})
    Favorites().Add(code, nullptr);
  // One language choice and the codes it should let through. The filtered list, the play list and
  // the cards are all compared with the same expectation, so the three cannot drift apart.
  struct Case {
    const char* language;  // none when empty
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"en", {"en_calm.0.en_calm_ana", "en_joy.0.en_joy_bo"}},
      {"ru", {"ru_1.0.ru_1_alena"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    if (*c.language) {
      PrefsService::SetLanguage(c.language);
    } else {
      // With no language selected nothing is shown or played, although three favourites are
      // stored.
      PrefsService::ClearSelectedLanguage();
    }
    EXPECT_EQ(Favorites().GetLocalizedPhrasesOnly(), c.shown) << c.language;
    EXPECT_EQ(Favorites().GeneratePhrasesEntities().names, c.shown) << c.language;
    // The container is shared by the three cases, so the previous language's cards are removed and
    // a frame passes before new ones are built.
    for (auto* card : Cards()) engine::GameObject::Destroy(card->gameObject());
    Frames(1);
    Favorites().InitFavoritesPage(cards);
    std::vector<std::string> listed;
    for (auto* card : Cards()) listed.push_back(card->determinator);
    EXPECT_EQ(listed, c.shown) << c.language;
  }
  EXPECT_EQ(Record().favorites.phrases.size(), 3u) << "every language stays stored";
}

// The play list is made of parallel lists of paths, texts and codes. An entry that cannot be
// resolved must be left out of all three, or the later ones would no longer match up.
TEST_F(FavoritesTest, TheFavouritesPlayListSkipsWhatTheRegistryLacks) {
  Start();
  // Choosing a voice changes the audio folder to en_joy_cy, while the name in the list stays the
  // stored code with en_joy_bo. Favourites are identified by their code, not by the voice that
  // plays them.
  PrefsService::SetCategoryVoice("en_joy", "en_joy_cy");
  // The second code names a category the registry does not have, and the last asks for index 3
  // where en_calm has indexes 0 to 2. Each is skipped with one log line, which makes the expected
  // two.
  for (const char* code :
       {"en_calm.2.en_calm_ana", "en_gone.0.en_gone_ana", "en_joy.0.en_joy_bo", "en_calm.3.en_calm_ana"})
    Favorites().Add(code, nullptr);
  const std::string skipped = "Audio files for favorites are not downloaded";
  const auto before = LogLinesEqualTo(skipped);

  const auto list = Favorites().GeneratePhrasesEntities();
  const std::string audio = engine::JoinPath(folder, "Audio");
  EXPECT_EQ(list.paths, (std::vector<std::string>{audio + "/en_calm_ana/2.mp3", audio + "/en_joy_cy/0.mp3"}))
      << "the voice chosen for the category, else the code's default voice";
  EXPECT_EQ(list.phrases, (std::vector<std::string>{"I rest.", "I smile."}));
  EXPECT_EQ(list.names, (std::vector<std::string>{"en_calm.2.en_calm_ana", "en_joy.0.en_joy_bo"}));
  EXPECT_EQ(LogLinesEqualTo(skipped) - before, 2u) << "a missing category and an index past the phrases";

  ASSERT_TRUE(Favorites().GetPhraseByDeterminator("en_joy.0.en_joy_bo"));
  EXPECT_EQ(Favorites().GetPhraseByDeterminator("en_joy.0.en_joy_bo")->category->name, "Joy");

  // With no categories at all the lookup answers with the own-phrases placeholder.
  registry.set_categories({});
  // An empty registry is a case of its own. The lookup still returns a result, with an empty
  // phrase and a category without phrases, so a caller has to look at the content as well as at
  // whether there is a result.
  const auto placeholder = Favorites().GetPhraseByDeterminator("en_joy.0.en_joy_bo");
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->category->id, "my_phrases_category");
  EXPECT_TRUE(placeholder->category->phrases.empty());
  EXPECT_EQ(placeholder->phrase, "");
}

TEST_F(FavoritesTest, BadStoredCodesAreIgnored) {
  // Stored before Start so that the record is loaded with the bad codes in it. They cover a text
  // without dots, an index that is not a number, a negative one, an empty one and an empty code;
  // one good code sits among them and must survive.
  PrefsService::AppUserSettings.Set(
      R"({"favorites":{"phrases":["junk","en_calm.x.en_calm_ana","en_calm.-1.en_calm_ana","en_calm..v",)"
      R"("en_calm.1.en_calm_ana",""]}})");
  Start();
  EXPECT_EQ(Favorites().GetPhrasesByCategoryId("en_calm"), std::vector<std::string>{"en_calm.1.en_calm_ana"});
  EXPECT_EQ(Favorites().GetPhraseIdsByCategoryId("en_calm"), std::vector<int>{1});
  EXPECT_EQ(Favorites().CountPhrasesByCategoryId("en_calm"), 1u);
  EXPECT_EQ(Favorites().GetLocalizedPhrasesOnly(), std::vector<std::string>{"en_calm.1.en_calm_ana"});
  EXPECT_EQ(Favorites().GeneratePhrasesEntities().phrases, std::vector<std::string>{"I breathe."});
  Favorites().InitFavoritesPage(cards);
  EXPECT_EQ(Cards().size(), 1u);
  EXPECT_FALSE(Favorites().GetPhraseByDeterminator("en_calm.x.en_calm_ana"));

  // A bad code can still be removed, and adding one touches no exclusion.
  Favorites().Remove("junk", nullptr, true);
  EXPECT_FALSE(Favorites().IsContains("junk"));
  // A readable code would have created an empty exclusion entry for its category, as the category
  // queries test shows. This index cannot be read, so the exclusions are not consulted and the
  // list stays empty.
  Favorites().Add("en_joy.zero.en_joy_bo", nullptr);
  EXPECT_TRUE(Record().black_list.categories.empty());
}

// Follows a removal from both sides: first by the card's own button, then by calls to the manager,
// with the cards, the events and the page's refresh hook watched throughout.
TEST_F(FavoritesTest, RemovingFromThePageDropsTheCardOnceAndWritesTheRecord) {
  Start();
  for (const char* code : {"en_calm.0.en_calm_ana", "en_gone.1.en_gone_ana", "en_joy.0.en_joy_bo"})
    Favorites().Add(code, nullptr);
  int refreshes = 0;
  FavoriteManager::refreshFavoritesPage = [&] { ++refreshes; };
  std::vector<std::string> removed;
  auto subscription =
      FavoriteManager::OnFavoritePhraseRemoved.Subscribe([&](std::string code) { removed.push_back(std::move(code)); });

  Favorites().InitFavoritesPage(cards);
  Frames(1);
  auto listed = Cards();
  ASSERT_EQ(listed.size(), 2u) << "a favourite whose category is gone gets no card";
  EXPECT_EQ(listed[0]->PhraseText->text, "I am calm.");
  EXPECT_EQ(listed[0]->CategoryNameText->text, "Calm");
  EXPECT_EQ(listed[1]->determinator, "en_joy.0.en_joy_bo");
  EXPECT_EQ(listed[1]->CategoryNameText->text, "Joy");

  // None of the adds was saved, so this click is the first write of the record. The two codes left
  // are then both found in the store, including the one of the missing category that has no card.
  ASSERT_TRUE(listed[0]->RemoveButton->Click());
  Frames(1);
  EXPECT_EQ(removed, std::vector<std::string>{"en_calm.0.en_calm_ana"});
  EXPECT_EQ(StoredFavorites(), (std::vector<std::string>{"en_gone.1.en_gone_ana", "en_joy.0.en_joy_bo"}));
  ASSERT_EQ(Cards().size(), 1u);
  EXPECT_EQ(Cards()[0]->determinator, "en_joy.0.en_joy_bo");
  // How often the page is refreshed is left open; what matters is that it happens at all.
  EXPECT_GT(refreshes, 0);

  // The last card of the language goes when its favourite is removed anywhere else.
  refreshes = 0;
  // Starts at -1 so that three outcomes can be told apart: the hook never ran, it ran while
  // favourites remained (0), or it ran with none left (1).
  int emptyAtRefresh = -1;
  FavoriteManager::refreshFavoritesPage = [&] {
    ++refreshes;
    emptyAtRefresh = Favorites().GetLocalizedPhrasesOnly().empty();
  };
  // Takes out the favourite that has no card first, so that the next call really removes the last
  // one and the hook can see an empty list.
  Favorites().Remove("en_gone.1.en_gone_ana", nullptr, false);
  // The code is a favourite at this moment, so Toggle removes it. The card must go although
  // neither its button nor the page started the removal.
  Favorites().Toggle("en_joy.0.en_joy_bo", AddPoint("en_joy.0.en_joy_bo"), false);
  Frames(1);
  EXPECT_TRUE(Cards().empty());
  EXPECT_GT(refreshes, 0);
  EXPECT_EQ(emptyAtRefresh, 1) << "the page learns it is empty and can show its placeholder";
  // One event from the click and two from the calls above: a favourite without a card is announced
  // as well.
  EXPECT_EQ(removed.size(), 3u);
}

// Removing with a false last argument changes the live record alone, which lets a caller clear
// many phrases and write once at the end.
TEST_F(FavoritesTest, ClearingACategoryWritesNothingUntilTheListSaves) {
  Start();
  Favorites().Add("en_calm.0.en_calm_ana", nullptr);
  Favorites().Add("en_calm.2.en_calm_ana", nullptr);
  BlackList().Add("en_calm", 1, nullptr);
  Favorites().Save();
  // The raw stored text is kept, so the later comparison notices any write that changes the
  // record, not just one that touches favourites.
  const auto before = PrefsService::AppUserSettings.Get();

  // The phrase list's "clear all": every index, without a save each.
  for (int index = 0; index < 3; ++index) {
    // Both removals run for every index although phrases 0 and 2 are favourites and 1 is excluded.
    // Removing what is not there must therefore be harmless.
    Favorites().Remove(app::PointCode::Create("en_calm", index, "en_calm_ana"), nullptr, false);
    BlackList().Remove("en_calm", index, nullptr, false);
  }
  EXPECT_TRUE(Favorites().GetPhrasesByCategoryId("en_calm").empty());
  EXPECT_EQ(BlackList().GetPhrasesCount("en_calm"), 0);
  EXPECT_EQ(PrefsService::AppUserSettings.Get(), before);

  // Saving through the exclusion manager also stores the favourites' removals, because the two
  // share one record.
  BlackList().Save();
  EXPECT_TRUE(StoredFavorites().empty());
  EXPECT_EQ(Stored()["black_list"]["categories"][0]["phrases"].dump(), "[]");
}

// The other tests set up the managers by hand; this one checks the configuration of the scene the
// app builds. The marks must differ from each other and from the plain point colour, or a marked
// phrase could not be told apart on the path.
TEST_F(FavoritesTest, TheMainSceneHoldsBothManagersWithDistinctColours) {
  Load(app::BuildMainScene);
  ASSERT_NE(FavoriteManager::Instance, nullptr);
  ASSERT_NE(BlackListManager::Instance, nullptr);
  const auto& favorites = Favorites();
  const auto& blackList = BlackList();
  EXPECT_NE(favorites.FavoritePointColor, blackList.BlackPointColor);
  EXPECT_NE(favorites.FavoritePointColor, favorites.PointColor());
  EXPECT_NE(blackList.BlackPointColor, blackList.PointColor());
  ASSERT_TRUE(favorites.PhraseTemplate);
  // The template has to build an object that carries the card component, since the manager makes
  // its cards from it.
  EXPECT_NE(favorites.PhraseTemplate.Build()->GetComponent<FavoritesPhrase>(), nullptr);

  // Both references above point into objects that go away here, so the checks after the frame use
  // the static instances alone. These must be null once the objects are gone, so that code asking
  // for a manager does not reach a destroyed one.
  engine::GameObject::Destroy(favorites.gameObject());
  engine::GameObject::Destroy(blackList.gameObject());
  Frames(1);
  EXPECT_EQ(FavoriteManager::Instance, nullptr);
  EXPECT_EQ(BlackListManager::Instance, nullptr);
}

}  // namespace
