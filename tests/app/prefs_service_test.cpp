/*
 * Pins down how the application's preferences look in the store: the exact key names, what a read
 * gives before anything was written, and what happens when a stored value has another type or
 * cannot be parsed. The tests call the static accessors of PrefsService and then look at the same
 * data through Store(), the raw key-value store of the fixture. A renamed key or a changed format
 * therefore shows up even when a setter and its getter still agree with each other. Restart()
 * comes between a write and a check where the value has to come from the disk and not from memory.
 */
#include "app/prefs/prefs_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "app_test_fixture.h"
#include "engine/core/error.h"

namespace {

using app::PrefsService;
using engine::KeyValueStore;
using Value = KeyValueStore::Value;
using Stored = std::map<std::string, Value>;

// Adds nothing to the fixture; it gives these tests their own suite name. Store() and Restart()
// are inherited.
class PrefsServiceTest : public apptest::AppTestFixture {};

// The table holds the reads with an integer default, as lambdas, so that one loop can check
// accessors and key objects alike. The defaults differ on purpose between -1, 0 and 1, so a new
// row has to state its own.
TEST_F(PrefsServiceTest, AFreshStoreReadsTheAbsentValues) {
  struct Case {
    const char* name;
    std::function<int()> read;
    int expected;
  };
  // -1 against a real version makes the first start fetch every content kind.
  const Case cases[] = {
      {"music version", [] { return PrefsService::MusicVersion.Get(); }, -1},
      {"reminder texts version", [] { return PrefsService::NotificationsVersion.Get(); }, -1},
      {"articles version", [] { return PrefsService::GetArticlesVersion(); }, -1},
      {"pictures version", [] { return PrefsService::GetPicturesVersion(); }, -1},
      {"translations version", [] { return PrefsService::GetTranslationsVersion(); }, -1},
      {"categories version", [] { return PrefsService::GetVersion(); }, 0},
      {"voices version", [] { return PrefsService::VoicesVersion.Get(); }, 0},
      {"voice pack version", [] { return PrefsService::GetCategoryLatestVersion("calm", "ana"); }, 0},
      {"common play count", [] { return PrefsService::GetCommonPhrasePlayCounts(); }, 1},
      {"sleep timer minutes", [] { return PrefsService::DefaultTimer.Get(); }, 1},
  };
  // The row's name goes into the failure message, because the loop's line number alone would not
  // tell which read went wrong.
  for (const auto& c : cases) EXPECT_EQ(c.read(), c.expected) << c.name;
  // The language has no default: an empty optional means it was never chosen, and IsLanguage() has
  // to agree with that.
  EXPECT_EQ(PrefsService::GetLanguage(), std::nullopt);
  EXPECT_FALSE(PrefsService::IsLanguage());
  // This check has to stay last, since it judges the reads above it: a getter that stored its
  // default would leave an entry here.
  EXPECT_TRUE(Store().All().empty()) << "reading writes nothing";
}

// Every key name, exactly as stored: each accessor writes one key, and its reader reads it back.
TEST_F(PrefsServiceTest, EveryAccessorUsesItsKey) {
  // One accessor pair with its key. The write and read functions go through the service, while the
  // stored value is compared both with the raw entry and with what the reader returns.
  struct Case {
    // Written out in full, because some keys carry the v7_ prefix and others, such as
    // voicesVersion or defaultTimer, do not. Changing a name here would mean that values already
    // stored under the old one are no longer found.
    const char* key;
    std::function<void()> write;
    std::function<Value()> read;
    Value stored;
  };
  using P = PrefsService;
  const auto text = [](std::optional<std::string> v) { return Value(v.value_or("<none>")); };
  // Widens to 64 bits because that is the integer type held in a store value. The yes-or-no reader
  // of the rate state passes through here too, where true becomes 1.
  const auto number = [](int v) { return Value(std::int64_t{v}); };
  // The voice pack key is put together from its parts: category "calm" and voice "ana" give
  // v7_latestVersionV1calmana, although the setter takes the version number between the two. The
  // reading lambdas capture the two converters by reference, so those have to be declared before
  // the table and outlive it.
  const Case cases[] = {
      {"v7_languageV1", [] { P::SetLanguage("ru"); }, [&] { return text(P::GetLanguage()); }, "ru"},
      {"v7_versionV1", [] { P::SetVersion(5); }, [&] { return number(P::GetVersion()); }, std::int64_t{5}},
      {"v7_notificationsVersion", [] { P::NotificationsVersion.Set(6); },
       [&] { return number(P::NotificationsVersion.Get()); }, std::int64_t{6}},
      {"v7_articlesVersion", [] { P::SetArticlesVersion(7); }, [&] { return number(P::GetArticlesVersion()); },
       std::int64_t{7}},
      {"v7_musicVersion", [] { P::MusicVersion.Set(8); }, [&] { return number(P::MusicVersion.Get()); },
       std::int64_t{8}},
      {"v7_picturesVersion", [] { P::SetPicturesVersion(9); }, [&] { return number(P::GetPicturesVersion()); },
       std::int64_t{9}},
      {"v7_translationsVersion", [] { P::SetTranslationsVersion(-1); },
       [&] { return number(P::GetTranslationsVersion()); }, std::int64_t{-1}},
      {"voicesVersion", [] { P::VoicesVersion.Set(2); }, [&] { return number(P::VoicesVersion.Get()); },
       std::int64_t{2}},
      {"v7_latestVersionV1calmana", [] { P::SetCategoryLatestVersion("calm", 4, "ana"); },
       [&] { return number(P::GetCategoryLatestVersion("calm", "ana")); }, std::int64_t{4}},
      {"v7_voices", [] { P::SetCategoryVoice("calm", "ana"); },
       [&] { return Value(P::GetCategoryVoice("calm", "fallback")); }, "ana"},
      {"v7_selectedMusicUrl", [] { P::SetSelectedMusicUrl("http://h/m.mp3"); },
       [&] { return text(P::GetSelectedMusicUrl()); }, "http://h/m.mp3"},
      {"v7_selectedPictureUrl", [] { P::SelectedPictureUrl.Set("sea"); },
       [&] { return text(P::SelectedPictureUrl.Get()); }, "sea"},
      {"lastOpenedCategory", [] { P::SetLastOpenedCategoryId("calm"); },
       [&] { return text(P::GetLastOpenedCategoryId()); }, "calm"},
      {"v7_commonPhrasePlayCount", [] { P::SetCommonPhrasePlayCounts(3); },
       [&] { return number(P::GetCommonPhrasePlayCounts()); }, std::int64_t{3}},
      {"v7_phrasePlayCount", [] { P::SetPhrasePlayCounts(R"({"a":2})"); },
       [&] { return text(P::GetPhrasePlayCounts()); }, R"({"a":2})"},
      {"v7_categoryExitCount", [] { P::UpdateCategoryExitCount(); }, [&] { return number(P::CategoryExitCount.Get()); },
       std::int64_t{1}},
      {"v7_rateIsDone", [] { P::SetRateIsDoneState(); }, [&] { return number(P::IsRateDoneState()); }, std::int64_t{1}},
      {"v7_startAppCount", [] { P::Increment(P::StartsAppCount); }, [&] { return number(P::StartsAppCount.Get()); },
       std::int64_t{1}},
      {"v7_tutorialShowState", [] { P::TutorialShowState.Set(1); }, [&] { return number(P::TutorialShowState.Get()); },
       std::int64_t{1}},
      {"myPhrasesTutorialShowState", [] { P::MyPhrasesTutorialShowState.Set(1); },
       [&] { return number(P::MyPhrasesTutorialShowState.Get()); }, std::int64_t{1}},
      {"defaultTimer", [] { P::DefaultTimer.Set(15); }, [&] { return number(P::DefaultTimer.Get()); },
       std::int64_t{15}},
      {"androidNotificationsRequest", [] { P::AndroidNotificationsRequest.Set(1); },
       [&] { return number(P::AndroidNotificationsRequest.Get()); }, std::int64_t{1}},
      {"welcomePollingState", [] { P::WelcomePollingState.Set("true"); },
       [&] { return text(P::WelcomePollingState.Get()); }, "true"},
      {"AppUserSettings", [] { P::AppUserSettings.Set("{}"); }, [&] { return text(P::AppUserSettings.Get()); }, "{}"},
      {"AppDefaultUserSettings", [] { P::AppDefaultUserSettings.Set("{}"); },
       [&] { return text(P::AppDefaultUserSettings.Get()); }, "{}"},
  };
  for (const auto& c : cases) {
    // Emptying the store for each row makes the single entry found below the one this row wrote.
    Store().DeleteAll();
    c.write();
    // Copied before the reader runs, so the entry examined is the writer's work alone.
    const Stored all = Store().All();
    // Stops the test when it fails, because taking the first entry of an empty map is undefined. A
    // size of two would mean that the accessor also writes a second key.
    ASSERT_EQ(all.size(), 1u) << c.key;
    EXPECT_EQ(all.begin()->first, c.key);
    // Voice choices are stored as a JSON list of records, so the raw entry is not the plain name
    // "ana" that the reader returns. The exact text is checked in the test of the record order
    // below.
    if (std::string(c.key) != "v7_voices") {
      EXPECT_EQ(all.begin()->second, c.stored) << c.key;
    }
    EXPECT_EQ(c.read(), c.stored) << c.key;
  }
}

// Covers three older keys through their presence check, getter and erase function. The static
// functions go into the table directly, without lambdas.
TEST_F(PrefsServiceTest, LegacyKeysAreReadAndErased) {
  struct Case {
    const char* key;
    std::function<bool()> has;
    std::function<std::optional<std::string>()> get;
    std::function<void()> erase;
  };
  using P = PrefsService;
  const Case cases[] = {
      {"v7_settingsV1", P::IsSettings, P::GetSettings, P::EraseSettings},
      {"v7_currentProgress", P::HasProgress, P::GetProgress, P::EraseProgress},
      {"v7_blackList", P::HasBlackList, P::GetBlackList, P::EraseBlackList},
  };
  // Each row walks through absent, present and erased, so the presence check is seen giving both
  // answers for the same key.
  for (const auto& c : cases) {
    EXPECT_FALSE(c.has()) << c.key;
    EXPECT_EQ(c.get(), std::nullopt) << c.key;
    // Planted through the raw store, as the table has no writer for these keys. The getter hands
    // the text back unchanged, so "[1]" needs no meaning here.
    Store().SetString(c.key, "[1]");
    EXPECT_TRUE(c.has()) << c.key;
    EXPECT_EQ(c.get(), "[1]") << c.key;
    c.erase();
    EXPECT_FALSE(Store().HasKey(c.key)) << c.key;
  }
}

// The fallback belongs to the call, not to the store: the caller passes it each time and gets it
// back as long as that category has no choice of its own.
TEST_F(PrefsServiceTest, CategoryVoiceFallsBackUntilChosenAndSurvivesARestart) {
  EXPECT_EQ(PrefsService::GetCategoryVoice("calm", "ana"), "ana");
  EXPECT_FALSE(Store().HasKey("v7_voices")) << "a lookup stores nothing";

  PrefsService::SetCategoryVoice("calm", "bo");
  EXPECT_EQ(PrefsService::GetCategoryVoice("calm", "ana"), "bo");
  // The choice made for "calm" must not leak into another category.
  EXPECT_EQ(PrefsService::GetCategoryVoice("love", "ana"), "ana");

  Restart();
  EXPECT_EQ(PrefsService::GetCategoryVoice("calm", "ana"), "bo");
  // A different fallback than before the restart: getting "cleo" and not "ana" shows that the
  // earlier lookup was not remembered as a choice.
  EXPECT_EQ(PrefsService::GetCategoryVoice("love", "cleo"), "cleo");
}

// Fixes the stored text character by character, because data already on a device has to stay
// readable.
TEST_F(PrefsServiceTest, VoiceChoicesAreStoredAsRecordsInTheOrderTheyWereMade) {
  PrefsService::SetCategoryVoice("zen", "ana");
  PrefsService::SetCategoryVoice("calm", "bo");
  PrefsService::SetCategoryVoice("zen", "cleo");  // replaces in place
  // "zen" was chosen first and changed last, yet it stays in front with its new name: the list is
  // neither sorted by id nor reordered by a change.
  EXPECT_EQ(Store().GetString("v7_voices"), R"({"records":[{"id":"zen","name":"cleo"},{"id":"calm","name":"bo"}]})");

  // The first call after the restart is a write, with no lookup before it. If the setter began
  // with an empty list, the text below would hold just "abc" and the two earlier choices would be
  // lost.
  Restart();
  PrefsService::SetCategoryVoice("abc", "dan");
  EXPECT_EQ(Store().GetString("v7_voices"),
            R"({"records":[{"id":"zen","name":"cleo"},{"id":"calm","name":"bo"},{"id":"abc","name":"dan"}]})")
      << "the stored choices are loaded first, in their order";
}

// The four texts break the format at different depths: no JSON at all, records as an object, a
// list at the top level, and a number where the name should be text.
TEST_F(PrefsServiceTest, AnUnreadableVoiceChoiceFailsTheLookup) {
  for (const char* stored :
       {"not json", R"({"records":{}})", R"([{"id":"calm","name":"bo"}])", R"({"records":[{"id":"calm","name":5}]})"}) {
    Store().SetString("v7_voices", stored);
    EXPECT_THROW(PrefsService::GetCategoryVoice("calm", "ana"), engine::Error) << stored;
    // The setter has to read the existing choices before it can add one, so it fails as well. It
    // also shows that the failed lookup just before was not taken for an empty list.
    EXPECT_THROW(PrefsService::SetCategoryVoice("calm", "bo"), engine::Error) << stored;
    // Checked after both calls, so neither the lookup nor the attempted change may overwrite the
    // text.
    EXPECT_EQ(Store().GetString("v7_voices"), stored) << "a failed lookup leaves the stored text";
  }
}

TEST_F(PrefsServiceTest, RateDoneIsThePresenceOfTheKey) {
  EXPECT_FALSE(PrefsService::IsRateDoneState());
  PrefsService::SetRateIsDoneState();
  EXPECT_TRUE(PrefsService::IsRateDoneState());
  EXPECT_EQ(Store().Get("v7_rateIsDone"), Value(std::int64_t{1}));
  // Even 0 counts as done, because the check asks whether the key exists and never looks at the
  // number.
  for (int stored : {0, -1, 7}) {
    Store().SetInt("v7_rateIsDone", stored);
    EXPECT_TRUE(PrefsService::IsRateDoneState()) << stored;
  }
}

// Clearing has to work with nothing stored, has to reach the disk, and has to leave the other keys
// alone.
TEST_F(PrefsServiceTest, ClearSelectedLanguage) {
  PrefsService::ClearSelectedLanguage();
  EXPECT_TRUE(Store().All().empty()) << "clearing an empty store leaves it empty";
  EXPECT_FALSE(PrefsService::IsLanguage());

  PrefsService::SetLanguage("ru");
  // A second key, read back at the end, so that a clear which wiped the whole store would be
  // noticed.
  PrefsService::SetVersion(3);
  PrefsService::ClearSelectedLanguage();
  Restart();
  EXPECT_FALSE(PrefsService::IsLanguage()) << "the deletion reached the disk";
  EXPECT_EQ(PrefsService::GetLanguage(), std::nullopt);
  EXPECT_EQ(PrefsService::GetVersion(), 3);
}

TEST_F(PrefsServiceTest, AValueOfTheOtherTypeReadsAsTheStoresAbsentValue) {
  // The text "12" is not parsed into 12. The result 0 also differs from the -1 that the same key
  // gives when absent, so callers can meet either value.
  Store().SetString("v7_musicVersion", "12");
  EXPECT_EQ(PrefsService::MusicVersion.Get(), 0) << "the store's absent integer, not the key's default";
  EXPECT_TRUE(PrefsService::MusicVersion.IsAvailable());
  // The opposite mismatch, a number under a text key. The key still counts as available, so
  // availability says nothing about the type.
  Store().SetInt("AppUserSettings", 5);
  EXPECT_EQ(PrefsService::AppUserSettings.Get(), "") << "empty text, not none";
  EXPECT_TRUE(PrefsService::AppUserSettings.IsAvailable());
}

// One key with a default and one without, since the two kinds report absence differently.
TEST_F(PrefsServiceTest, PrefKeysAreErasedAndReadBackAsAbsent) {
  PrefsService::DefaultTimer.Set(20);
  PrefsService::WelcomePollingState.Set("true");
  PrefsService::DefaultTimer.Erase();
  PrefsService::WelcomePollingState.Erase();
  EXPECT_FALSE(PrefsService::DefaultTimer.IsAvailable());
  // Back to the default of 1, not the 20 stored before.
  EXPECT_EQ(PrefsService::DefaultTimer.Get(), 1);
  EXPECT_FALSE(PrefsService::WelcomePollingState.IsAvailable());
  EXPECT_EQ(PrefsService::WelcomePollingState.Get(), std::nullopt);
}

TEST_F(PrefsServiceTest, ExitCountAddsOneEachTime) {
  for (int expected = 1; expected <= 3; ++expected) {
    PrefsService::UpdateCategoryExitCount();
    EXPECT_EQ(PrefsService::CategoryExitCount.Get(), expected);
  }
  // Three steps before the restart and one after it make the 4 below. A count kept in memory alone
  // would start again and give 1.
  Restart();
  PrefsService::UpdateCategoryExitCount();
  EXPECT_EQ(Store().GetInt("v7_categoryExitCount"), 4) << "every write is on disk";
}

// Neither the category nor the voice identifies a version alone: changing one of the two leads to
// another entry, which reads as 0.
TEST_F(PrefsServiceTest, VoicePackVersionsAreKeptPerCategoryAndVoice) {
  PrefsService::SetCategoryLatestVersion("calm", 3, "ana");
  EXPECT_EQ(PrefsService::GetCategoryLatestVersion("calm", "ana"), 3);
  EXPECT_EQ(PrefsService::GetCategoryLatestVersion("calm", "bo"), 0);
  EXPECT_EQ(PrefsService::GetCategoryLatestVersion("love", "ana"), 0);
}

}  // namespace
