/*
 * Feeds JSON text to the registry's setters and checks what its lists, lookups and static helpers
 * then give back. Most registry tests build their own DataService, call one or more setters and
 * compare records by writing them back as compact JSON, so one string comparison covers the
 * written fields and their order. TranslationsTest instead points the global DataService::Instance
 * at its own registry, because the static lookups go through that pointer. The fixtures based on
 * AppTestFixture cover paths that depend on stored preferences. The translation key tests compare
 * the code with files on disk: the key list, the app's sources and the shipped content.
 */
#include "app/content/data_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/prefs/prefs_service.h"
#include "app/startup/data_format.h"
#include "app_test_fixture.h"
#include "engine/core/error.h"
#include "engine/files/files.h"
#include "engine/util/json_record.h"
#include "engine/util/json_text_reader.h"

namespace {

using app::Category;
using app::DataService;
using app::Translations;
using Setter = void (DataService::*)(std::string_view);

// Everything the registry holds, as text, so a test can see that nothing changed.
std::string Snapshot(const DataService& registry) {
  std::string out = engine::ToJsonText(registry.config);
  out += engine::ToJsonText(registry.categories()) + engine::ToJsonText(registry.psychology());
  out += engine::ToJsonText(registry.music()) + engine::ToJsonText(registry.pictures());
  out += engine::ToJsonText(registry.notifications()) + engine::ToJsonText(registry.articles());
  out += engine::ToJsonText(registry.voices());
  // The absence of translations gets its own marker, so a setter that failed after creating an
  // empty translations object would still change the snapshot.
  if (!registry.translations) return out + "no translations";
  // Going through the declared keys in their fixed order makes two snapshots comparable. A key
  // without a text adds nothing, while an empty text adds "key=;", so the two states stay
  // distinct.
  for (const auto key : Translations::Keys()) {
    if (auto text = registry.translations->Value(key)) out += std::string(key) + "=" + *text + ";";
  }
  return out;
}

TEST(DataServiceTest, ConfigReadsItsKeysAndIgnoresTheOthers) {
  DataService registry;
  // Unknown keys appear at both levels here: "minAppVersion" and the nested "maintenance" object
  // in the config, and "flag" inside a language. None of them may stop the reading.
  registry.SetConfigObject(R"({"appVersion":"2.3.1","minAppVersion":"1.0","version":7,"musicVersion":3,
    "picturesVersion":4,"languagesVersion":5,"voicesVersion":6,"articlesVersion":8,"notificationsVersion":9,
    "maintenance":{"on":false,"until":[1,2]},
    "languages":[{"name":"English","lang_code":"en","flag":"gb"},{"name":"Русский","lang_code":"ru"}]})");
  const app::Config& c = registry.config;
  EXPECT_EQ(c.appVersion, "2.3.1");
  // The seven versions carry seven different numbers, so two fields read from each other's keys
  // would show as a mismatch.
  EXPECT_EQ((std::vector<int>{c.version, c.musicVersion, c.picturesVersion, c.languagesVersion, c.voicesVersion,
                              c.articlesVersion, c.notificationsVersion}),
            (std::vector<int>{7, 3, 4, 5, 6, 8, 9}));
  ASSERT_EQ(c.languages.size(), 2u);
  EXPECT_EQ(c.languages[0].lang_code, "en");
  EXPECT_EQ(c.languages[1].name, "Русский");

  // The second document goes into the same registry, to show that the config is replaced whole and
  // not merged. A null list is read as an empty one.
  registry.SetConfigObject(R"({"version":2147483647,"picturesVersion":-2147483648,"languages":null})");
  EXPECT_EQ(registry.config.version, 2147483647);
  // The lowest int is written as a subtraction because 2147483648 does not fit in a 32-bit int, so
  // the plain negated literal would have a wider type.
  EXPECT_EQ(registry.config.picturesVersion, -2147483647 - 1) << "the whole 32-bit range is read";
  EXPECT_EQ(registry.config.musicVersion, 0) << "a missing key leaves the default, not the earlier value";
  EXPECT_EQ(registry.config.appVersion, "");
  EXPECT_TRUE(registry.config.languages.empty());
}

TEST(DataServiceTest, CategoriesKeepEveryFieldAndMissingOnesStayEmpty) {
  DataService registry;
  registry.SetCategoriesObject(R"({"categories":[
    {"id":"love","name":"Self-love","icon":3,"image_id":11,"is_new":true,"audio_version":4,"default_voice":"ana",
     "description":"d","session":"15 min","default_category":true,"sex":"female","phrases":["one","two"],
     "voices":[{"id":"ana","name":"Ana","imageType":"allison"},{"id":"bo","name":"Bo","imageType":"myOwn"}],
     "is_favorite":false,"unknown":{"x":1}},
    {"id":"calm","phrases":[]}]})");
  ASSERT_EQ(registry.categories().size(), 2u);
  const Category& full = registry.categories()[0];
  // Writing the record back checks the nested voices and the phrases too. The "unknown" object
  // from the input must not come out again.
  EXPECT_EQ(engine::ToJsonText(full),
            R"({"id":"love","name":"Self-love","icon":3,"image_id":11,"is_new":true,"audio_version":4,)"
            R"("default_voice":"ana","description":"d","session":"15 min","default_category":true,"sex":"female",)"
            R"("phrases":["one","two"],"voices":[{"id":"ana","name":"Ana","imageType":"allison"},)"
            R"({"id":"bo","name":"Bo","imageType":"myOwn"}],"is_favorite":false})");
  const Category& bare = registry.categories()[1];
  EXPECT_TRUE(bare.voices.empty()) << "no voices key gives an empty list";
  EXPECT_EQ(bare.name, "");
  EXPECT_EQ(bare.icon, 0);
  EXPECT_FALSE(bare.default_category);

  // This document uses the same top-level key, "categories", as the categories document. Only the
  // setter decides which list is filled.
  registry.SetPsychologyObject(R"({"categories":[{"id":"talk","image_id":2,"session":"20 min"}]})");
  ASSERT_EQ(registry.psychology().size(), 1u);
  EXPECT_EQ(registry.psychology()[0].image_id, 2);
  EXPECT_EQ(registry.categories().size(), 2u) << "psychology has a list of its own";
}

// Two readers must agree on the same text: the direct one, which may decline by returning an empty
// optional, and the one that builds a JSON tree first.
TEST(DataServiceTest, CategoriesAreReadWithoutTheTreeAsTheTreeReadsThem) {
  std::vector<std::string> documents;
  for (const char* language : {"en", "ru"}) {
    for (const char* document : {"categories.json", "psychology.json"}) {
      // Shipped content serves as test data, two documents for each of two languages, so a change
      // in those files that the direct reader cannot take fails here.
      documents.push_back(engine::ReadFile(std::string(ORVESSA_CONTENT_SOURCE_DIR) + "/" + language + "/" + document));
    }
  }
  // Hostile but well formed: escapes, raw UTF-8, nulls, unknown keys of every kind, odd spacing.
  documents.push_back(
      "\n {\"version\":3, \"categories\" : [ {\"id\":\"a\\u00e9\\ud83d\\ude00\\\"\",\"name\":null,\"icon\":-0,"
      "\"phrases\":[\"\xe2\x82\xac \\n\\t\\/\",\"\"],\"voices\":[{},{\"id\":\"v\",\"x\":[1.5e3,{\"y\":[]},true]}],"
      "\"is_favorite\":true,\"extra\":{\"deep\":[[[[null]]]]}},{}],\"tail\":false}\t");
  for (const auto& text : documents) {
    // The check has to be fatal, because the lines below dereference the optional.
    const auto direct = engine::TryReadJsonRecordDirectly<app::CategoriesObject>(text);
    ASSERT_TRUE(direct.has_value()) << "read without the tree: " << text.substr(0, 60);
    // The records are compared as written text, which also makes the phrases of both sides be read
    // and decoded.
    EXPECT_EQ(engine::ToJsonText(direct->categories),
              engine::ToJsonText(engine::FromJsonText<app::CategoriesObject>(text).categories))
        << text.substr(0, 60);
    // ParseCategories has to give the same list as the direct reader, whichever way it reads the
    // text.
    EXPECT_EQ(engine::ToJsonText(DataService::ParseCategories(text)), engine::ToJsonText(direct->categories));
  }
}

// A long catalogue's start reads no phrase: each category's are read from the document it keeps
// when first used, and read as they would have been at once.
TEST(DataServiceTest, ACategorysPhrasesAreReadWhenFirstUsed) {
  // The document's text is a temporary that is gone after this statement, yet the phrases are read
  // later. The categories therefore cannot depend on the caller keeping the text alive.
  std::vector<Category> categories =
      DataService::ParseCategories(std::string(R"({"categories":[{"id":"a","phrases":["one","t\u00e9 \"two\""]},)"
                                               R"({"id":"b","phrases":[]},{"id":"c"}]})"));
  ASSERT_EQ(categories.size(), 3u);
  // This must come before anything looks at the phrases, since the comparison below is what causes
  // them to be read.
  EXPECT_TRUE(categories[0].phrases.Unread());
  // The copy is taken while the phrases are still unread, so it has to find them by itself later,
  // after the original has already read its own.
  const Category copy = categories[0];
  EXPECT_EQ(categories[0].phrases, (std::vector<std::string>{"one", "t\xc3\xa9 \"two\""}));
  EXPECT_FALSE(categories[0].phrases.Unread());
  EXPECT_EQ(copy.phrases.size(), 2u) << "a copy reads the same document";
  EXPECT_TRUE(categories[1].phrases.empty());
  EXPECT_TRUE(categories[2].phrases.empty()) << "no key: an empty list";
}

TEST(DataServiceTest, WrapperDocumentsFillTheirLists) {
  DataService registry;
  // "bpm" is not a field of the music record, so it is missing from the text expected below.
  registry.SetMusicObject(R"({"musics":[{"id":5,"is_new":true,"type":"melody","url":"http://h/m.mp3","name":"Rain",
    "category":"sleep","image":"http://h/m.jpg","bpm":60}]})");
  registry.SetPictureObject(R"({"pictures":[{"id":2,"url":"http://h/p/sea"}]})");
  // The notification holds its type twice, as a number and as a nested record. Both are read
  // independently and written back.
  registry.SetNotificationsObject(R"({"notifications":[{"id":1,"title":"T","text":"Breathe","notification_type_id":3,
    "notification_type":{"id":3,"name":"Quote","code":"quote"}}]})");
  registry.SetArticlesObject(R"({"articles":[{"id":9,"title":"On calm","text":"body","updated_at":"2024-05-01",
    "icon":2}]})");
  registry.SetVoicesObject(R"({"voices":[{"id":"ana","name":"Ana","imageType":"allison"}]})");

  EXPECT_EQ(engine::ToJsonText(registry.music()),
            R"([{"id":5,"is_new":true,"type":"melody","url":"http://h/m.mp3","name":"Rain","category":"sleep",)"
            R"("image":"http://h/m.jpg"}])");
  EXPECT_EQ(engine::ToJsonText(registry.pictures()), R"([{"id":2,"url":"http://h/p/sea"}])");
  EXPECT_EQ(engine::ToJsonText(registry.notifications()),
            R"([{"id":1,"title":"T","text":"Breathe","notification_type_id":3,)"
            R"("notification_type":{"id":3,"name":"Quote","code":"quote"}}])");
  EXPECT_EQ(engine::ToJsonText(registry.articles()),
            R"([{"id":9,"title":"On calm","text":"body","updated_at":"2024-05-01","icon":2}])");
  EXPECT_EQ(engine::ToJsonText(registry.voices()), R"([{"id":"ana","name":"Ana","imageType":"allison"}])");
}

TEST(DataServiceTest, ADocumentOfTheWrongShapeThrowsAndChangesNothing) {
  struct Case {
    const char* name;
    // A pointer to the setter lets one table drive all of them, as they share the same signature.
    Setter set;
    const char* document;
  };
  // The phrase rows matter because phrases are decoded lazily: a number among them or a bad escape
  // must still be refused when the document is set, not at first use. The range rows catch silent
  // narrowing: 4294967297 is 2^32 + 1 and would become a plausible 1 if cut to 32 bits, and
  // -3000000000 lies below the lowest int, -2147483648.
  const Case cases[] = {
      {"array at top level", &DataService::SetCategoriesObject, R"([{"id":"x"}])"},
      {"categories as an object", &DataService::SetCategoriesObject, R"({"categories":{"id":"x"}})"},
      {"text where an int belongs", &DataService::SetCategoriesObject, R"({"categories":[{"icon":"3"}]})"},
      {"text where a list belongs", &DataService::SetCategoriesObject, R"({"categories":[{"phrases":"one"}]})"},
      {"number among the phrases", &DataService::SetCategoriesObject, R"({"categories":[{"phrases":["one",2]}]})"},
      {"bad escape in a phrase", &DataService::SetCategoriesObject, R"({"categories":[{"phrases":["\q"]}]})"},
      {"voice as text", &DataService::SetCategoriesObject, R"({"categories":[{"voices":["ana"]}]})"},
      {"cut short", &DataService::SetCategoriesObject, R"({"categories":[{"id":"x"})"},
      {"empty text", &DataService::SetPsychologyObject, ""},
      {"config as array", &DataService::SetConfigObject, R"([])"},
      {"version as text", &DataService::SetConfigObject, R"({"version":"7"})"},
      {"version beyond 32 bits", &DataService::SetConfigObject, R"({"version":4294967297})"},
      {"version with a fraction", &DataService::SetConfigObject, R"({"version":1.5})"},
      {"music id as bool", &DataService::SetMusicObject, R"({"musics":[{"id":true}]})"},
      {"is_new as number", &DataService::SetMusicObject, R"({"musics":[{"id":1,"is_new":1}]})"},
      {"pictures as text", &DataService::SetPictureObject, R"({"pictures":"sea"})"},
      {"notification type as list", &DataService::SetNotificationsObject,
       R"({"notifications":[{"notification_type":[]}]})"},
      {"article icon negative beyond 32 bits", &DataService::SetArticlesObject,
       R"({"articles":[{"icon":-3000000000}]})"},
      {"voices as object", &DataService::SetVoicesObject, R"({"voices":{}})"},
      {"translations as array", &DataService::SetTranslationsObject, R"(["settings"])"},
      {"translation as number", &DataService::SetTranslationsObject, R"({"settings":5})"},
  };
  // Every part gets some content before the bad document arrives. With empty lists, a setter that
  // cleared its list before throwing would leave the snapshot unchanged and go unnoticed.
  const auto fill = [](DataService& registry) {
    registry.SetConfigObject(R"({"version":3,"languages":[{"name":"English","lang_code":"en"}]})");
    registry.SetCategoriesObject(R"({"categories":[{"id":"love","voices":[{"id":"ana"}]}]})");
    registry.SetPsychologyObject(R"({"categories":[{"id":"talk"}]})");
    registry.SetMusicObject(R"({"musics":[{"id":1,"url":"u"}]})");
    registry.SetPictureObject(R"({"pictures":[{"id":1,"url":"p"}]})");
    registry.SetNotificationsObject(R"({"notifications":[{"id":1}]})");
    registry.SetArticlesObject(R"({"articles":[{"id":1}]})");
    registry.SetVoicesObject(R"({"voices":[{"id":"ana"}]})");
    registry.SetTranslationsObject(R"({"settings":"Settings"})");
  };
  for (const auto& c : cases) {
    // A fresh registry for each row keeps a failure in one case from spoiling the snapshots of the
    // next.
    DataService registry;
    fill(registry);
    const std::string before = Snapshot(registry);
    // The inner parentheses are required, because a call binds tighter than the .* operator. The
    // kind of exception is left open; only the throw and the unchanged state are fixed.
    EXPECT_ANY_THROW((registry.*c.set)(c.document)) << c.name;
    EXPECT_EQ(Snapshot(registry), before) << c.name;
  }
}

TEST(DataServiceTest, LookupsMatchIdsExactlyAndRefuseDuplicates) {
  DataService registry;
  // "calm" is also the start of "calm_sleep", so a lookup matching by prefix would find two
  // categories and not give the exact one.
  registry.SetCategoriesObject(R"({"categories":[{"id":"calm","name":"Calm"},{"id":"calm_sleep"}]})");
  registry.SetPsychologyObject(R"({"categories":[{"id":"talk"}]})");
  registry.SetMusicObject(R"({"musics":[{"id":1,"url":"a.mp3"},{"id":2,"url":"b.mp3"}]})");
  registry.SetPictureObject(R"({"pictures":[{"id":7,"url":"sea"}]})");

  // A fatal check, because the next line dereferences the pointer.
  ASSERT_NE(registry.GetCategoryById("calm"), nullptr);
  EXPECT_EQ(registry.GetCategoryById("calm")->name, "Calm");
  // Lookups return the address of the element itself and not a copy, so a result must not be kept
  // across a setter call that replaces the list.
  EXPECT_EQ(registry.GetCategoryById("calm_sleep"), &registry.categories()[1]) << "a reference into the list";
  // These differ from a stored id by case, by length or by a trailing space. "talk" does exist,
  // but only in the psychology list, which this lookup does not search.
  for (const char* absent : {"Calm", "cal", "calm ", "", "talk"}) {
    EXPECT_EQ(registry.GetCategoryById(absent), nullptr) << '"' << absent << '"';
  }
  EXPECT_EQ(registry.GetMusicByID(2)->url, "b.mp3");
  EXPECT_EQ(registry.GetMusicByID(3), nullptr);
  EXPECT_EQ(registry.GetPictureById(7)->url, "sea");
  EXPECT_EQ(registry.GetPictureById(0), nullptr);
  // The default track is the first of the list: "a.mp3" belongs to id 1, which comes before id 2.
  EXPECT_EQ(registry.GetDefaultMusicUrl(), "a.mp3");

  // Setters accept repeated ids without complaint. The error comes only from a lookup that meets
  // the repeated one, so code that merely walks the list is unaffected.
  registry.SetCategoriesObject(R"({"categories":[{"id":"calm"},{"id":"love"},{"id":"calm"}]})");
  registry.SetMusicObject(R"({"musics":[{"id":4},{"id":4}]})");
  registry.SetPictureObject(R"({"pictures":[{"id":7},{"id":7}]})");
  EXPECT_THROW(registry.GetCategoryById("calm"), engine::Error);
  EXPECT_NE(registry.GetCategoryById("love"), nullptr) << "only the repeated id is at fault";
  EXPECT_THROW(registry.GetMusicByID(4), engine::Error);
  EXPECT_THROW(registry.GetPictureById(7), engine::Error);
}

TEST(DataServiceTest, DefaultMusicOfAnEmptyListIsAnError) {
  DataService registry;
  // A registry that was never filled and one filled with an empty list behave alike: both throw,
  // and neither returns an empty address.
  EXPECT_THROW(registry.GetDefaultMusicUrl(), engine::Error);
  registry.SetMusicObject(R"({"musics":[]})");
  EXPECT_THROW(registry.GetDefaultMusicUrl(), engine::Error);
}

TEST(DataServiceTest, PseudoCategories) {
  // This category is built in code from the given phrases, with no document behind it, yet its
  // phrases compare like those read from JSON.
  const Category favorites = Category::Favorites({"a", "b"});
  EXPECT_EQ(favorites.id, "favorits");
  EXPECT_EQ(favorites.name, "Favorite");
  EXPECT_TRUE(favorites.is_favorite);
  EXPECT_EQ(favorites.phrases, (std::vector<std::string>{"a", "b"}));

  // Unlike the favorites, this one is given its voices by the caller and keeps is_favorite false.
  const Category own =
      Category::OwnPhrases({"mine"}, {app::Voice{"ana", "Ana", "allison"}, app::Voice{"me", "Me", "myOwn"}});
  EXPECT_EQ(own.id, "my_phrases_category");
  EXPECT_EQ(own.name, "My phrases");
  EXPECT_FALSE(own.is_favorite);
  EXPECT_EQ(own.phrases, (std::vector<std::string>{"mine"}));
  ASSERT_EQ(own.voices.size(), 2u);
  EXPECT_EQ(own.voices[1].imageType, "myOwn");
}

TEST(DataServiceTest, LocalPartIsAFileAddress) {
  EXPECT_EQ(DataService::ConvertLocalPart("/data/Audio/ana/1.mp3"), "file:////data/Audio/ana/1.mp3");
}

class PhrasePathTest : public apptest::AppTestFixture {};

TEST_F(PhrasePathTest, FollowsTheVoiceChosenForTheCategory) {
  Category calm;
  calm.id = "calm";
  calm.default_voice = "ana";
  Category love;
  love.id = "love";
  love.default_voice = "bo";
  // The path is made of the fixture's folder, "Audio", the voice id and the phrase's number. The
  // number is used unchanged, so 0 gives "0.mp3".
  EXPECT_EQ(DataService::GetCategoriesPhrasePath(calm, 12), folder + "/Audio/ana/12.mp3");
  EXPECT_EQ(DataService::GetCategoriesPhrasePath(calm, 0), folder + "/Audio/ana/0.mp3");

  // The stored choice is found by the category's id and wins over default_voice, although the calm
  // object itself still says "ana".
  app::PrefsService::SetCategoryVoice("calm", "cleo");
  EXPECT_EQ(DataService::GetCategoriesPhrasePath(calm, 12), folder + "/Audio/cleo/12.mp3");
  EXPECT_EQ(DataService::GetCategoriesPhrasePath(love, 3), folder + "/Audio/bo/3.mp3")
      << "other categories keep theirs";
}

class DataFormatTest : public apptest::AppTestFixture {};

TEST_F(DataFormatTest, LanguageBoundPathsTakeTheLanguageStoredAtTheCall) {
  using app::DataFormat;
  // The language must be stored before the table below is built, since each function returns a
  // finished string at the moment it is called.
  app::PrefsService::SetLanguage("ru");
  // The config, music and pictures paths carry no language; the other five end in the stored one.
  const std::pair<std::string, std::string> paths[] = {
      {DataFormat::CONFIG(), "config"},
      {DataFormat::MUSIC(), "music"},
      {DataFormat::PICTURES(), "pictures"},
      {DataFormat::PSYCHOLOGY(), "psychology/ru"},
      {DataFormat::NOTIFICATIONS(), "notifications/ru"},
      {DataFormat::ARTICLES(), "articles/ru"},
      {DataFormat::VOICES(), "voices/ru"},
      {DataFormat::TRANSLATIONS(), "translations/ru"},
  };
  for (const auto& [actual, expected] : paths) EXPECT_EQ(actual, expected);
  // A new call picks up the change, while strings obtained earlier keep their old language.
  // Callers therefore should ask again after a language change.
  app::PrefsService::SetLanguage("fr");
  EXPECT_EQ(DataFormat::VOICES(), "voices/fr");
}

// Translations

class TranslationsTest : public testing::Test {
 protected:
  // The static Translations lookups reach their texts through this pointer, so it has to be set
  // before each test body runs.
  void SetUp() override { DataService::Instance = &registry; }
  // The registry is destroyed together with the fixture, so the global pointer must be cleared
  // first or it would dangle into later tests.
  void TearDown() override { DataService::Instance = nullptr; }
  DataService registry;
};

TEST_F(TranslationsTest, GetFieldValue) {
  registry.SetTranslationsObject(
      R"({"settings":"Réglages","close":"","today":null,"not_a_key":"ignored","play":"Lire"})");
  struct Case {
    const char* key;
    const char* fallback;
    // No value means that there is neither a text nor a fallback. An empty fallback counts as
    // none: "total" with "" gives no value, while "close", stored as an empty text, gives that
    // empty text.
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"settings", "Settings", "Réglages"},
      {"settings", "", "Réglages"},
      {"close", "Close", ""},       // an empty text is a text
      {"today", "Today", "Today"},  // null counts as missing
      {"total", "Total", "Total"},  // declared, not in the document
      {"total", "", std::nullopt},
      {"not_a_key", "fallback", "fallback"},  // undeclared, even though the document has it
      {"not_a_key", "", std::nullopt},
      {"Settings", "x", "x"},  // keys are case-sensitive
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Translations::GetFieldValue(c.key, c.fallback), c.expected) << c.key << " / " << c.fallback;
  }
}

TEST_F(TranslationsTest, WithoutTranslationsEveryLookupFallsBack) {
  EXPECT_EQ(Translations::GetFieldValue("settings", "Settings"), "Settings");
  EXPECT_EQ(Translations::GetFieldValue("settings", ""), std::nullopt);
  // The registry still exists here, only the pointer to it is gone. TearDown clears the pointer
  // again, which does no harm.
  DataService::Instance = nullptr;
  EXPECT_EQ(Translations::GetFieldValue("settings", "Settings"), "Settings") << "no registry at all";
  // Leaving out the fallback has the same result as passing an empty one.
  EXPECT_EQ(Translations::GetFieldValue("settings"), std::nullopt);
}

TEST_F(TranslationsTest, ANewDocumentReplacesTheOldOneWhole) {
  registry.SetTranslationsObject(R"({"settings":"Réglages","play":"Lire"})");
  // "settings" is missing from this document on purpose: if the texts were merged, its earlier
  // French text would still be found below.
  registry.SetTranslationsObject(R"({"play":"Play"})");
  EXPECT_EQ(Translations::GetFieldValue("play", "x"), "Play");
  EXPECT_EQ(Translations::GetFieldValue("settings", "Settings"), "Settings");
}

TEST(TranslationKeysTest, KeysAreTheContentKeyListInOrder) {
  // The expected list comes from a file named by a macro, so the keys in the code and those in the
  // file have to be changed together.
  std::ifstream in(ORVESSA_TRANSLATION_KEYS_FILE);
  ASSERT_TRUE(in) << ORVESSA_TRANSLATION_KEYS_FILE;
  std::vector<std::string> expected;
  // Blank lines are skipped, so they do not shift the indexes compared below.
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) expected.push_back(line);
  }
  EXPECT_EQ(Translations::TranscriptionsList(), expected);
  EXPECT_EQ(Translations::GetFieldsNameAsArray(), expected);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // A key's index is its position in the list, so inserting a key in the middle moves the index
    // of every later one.
    EXPECT_EQ(Translations::GetKeyIndexByPhrase(expected[i]), static_cast<int>(i)) << expected[i];
  }
  for (const char* unknown : {"", "Affirmations", "affirmations ", "not_a_key"}) {
    EXPECT_EQ(Translations::GetKeyIndexByPhrase(unknown), -1) << '"' << unknown << '"';
  }
}

// A key outside the list never finds its text, so a screen asking for one shows its English fallback in
// every language: each key the screens ask for is a listed one that every shipped language fills.
TEST(TranslationKeysTest, EveryKeyTheScreensAskForIsListedAndTranslatedInEveryShippedLanguage) {
  // The list is held in a variable so that begin and end are sure to come from the same container.
  const auto listed = Translations::TranscriptionsList();
  const std::set<std::string> declared(listed.begin(), listed.end());
  // Group 1 captures a key written as a string literal directly after the opening parenthesis. A
  // key held in a variable or put together at run time is not seen. The "re" delimiter is needed
  // because the pattern itself contains a parenthesis followed by a quote, which would end a plain
  // raw string.
  const std::regex asked(R"re((?:Tr|GetFieldValue|AddComponent<Translate>)\("([a-z0-9_]+)")re");
  std::map<std::string, std::string> used;  // key -> a file asking for it
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ORVESSA_APP_SOURCE_DIR)) {
    // Headers are passed over, so a key asked for only in a header is not checked.
    if (entry.path().extension() != ".cpp") continue;
    const std::string source = engine::ReadFile(entry.path().string());
    for (std::sregex_iterator m(source.begin(), source.end(), asked), end; m != end; ++m) {
      // emplace keeps an existing entry, so the file reported for a key is the first one met that
      // asks for it.
      used.emplace((*m)[1], entry.path().filename().string());
    }
  }
  // Without this guard, a wrong folder or a pattern that no longer matches would leave nothing to
  // check, and the test would pass.
  ASSERT_GT(used.size(), 50u) << "the screens' keys are found";
  std::vector<std::pair<std::string, engine::Json>> languages;
  for (const auto& entry : std::filesystem::directory_iterator(ORVESSA_CONTENT_SOURCE_DIR)) {
    const auto file = entry.path() / "translations.json";
    // Entries without a translations file do not count as languages. Each one that has it is
    // checked automatically, so adding a language needs no change here.
    if (std::filesystem::exists(file)) {
      languages.emplace_back(entry.path().filename(), engine::Json::parse(engine::ReadFile(file.string())));
    }
  }
  ASSERT_GE(languages.size(), 2u);
  for (const auto& [key, file] : used) {
    // This failure does not stop the test, so one run reports all offending keys. The language
    // checks are skipped for a key that lookups could not find anyway.
    if (!declared.contains(key)) {
      ADD_FAILURE() << key << " (" << file << ") is not a listed key";
      continue;
    }
    for (const auto& [language, texts] : languages) {
      // The order of the conditions matters: a missing key or a value that is not text fails the
      // expectation before anything tries to read it as a string.
      EXPECT_TRUE(texts.contains(key) && texts[key].is_string() && !texts[key].get<std::string>().empty())
          << key << " (" << file << ") has no " << language << " text";
    }
  }
}

// Writing records

TEST(JsonRecordTest, WritesOneCompactObjectInDeclarationOrder) {
  app::Config config;
  config.appVersion = "1.2";
  config.version = -4;
  // The two strings of each entry are the name and the lang_code, in the order the fields are
  // declared.
  config.languages = {{"English", "en"}, {"Русский", "ru"}};
  const std::string text = engine::ToJsonText(config);
  EXPECT_EQ(text, R"({"appVersion":"1.2","version":-4,"musicVersion":0,"picturesVersion":0,"languagesVersion":0,)"
                  R"("voicesVersion":0,"articlesVersion":0,"notificationsVersion":0,)"
                  R"("languages":[{"name":"English","lang_code":"en"},{"name":"Русский","lang_code":"ru"}]})");
  // Text to record and back to text has to be stable, which covers the negative number and the
  // non-ASCII name as well.
  EXPECT_EQ(engine::ToJsonText(engine::FromJsonText<app::Config>(text)), text) << "reads back what it wrote";

  app::CategoriesObject empty;
  // A category with nothing set still writes all its fields, with empty text, 0, false or [] and
  // no field left out.
  empty.categories.push_back({});
  EXPECT_EQ(engine::ToJsonText(empty),
            R"({"categories":[{"id":"","name":"","icon":0,"image_id":0,"is_new":false,"audio_version":0,)"
            R"("default_voice":"","description":"","session":"","default_category":false,"sex":"","phrases":[],)"
            R"("voices":[],"is_favorite":false}]})");
}

}  // namespace
