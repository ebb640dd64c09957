// Phrase repeat counts on the real preference store and content folder: the
// common count and its per-phrase overrides, where each platform keeps them,
// and a stored form that cannot be read.
#include <string>

#include "app/content/base_urls.h"
#include "app/prefs/prefs_service.h"
#include "app/state/phrase_play_count_manager.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "platform/native_player.h"
#include "scene_test_fixture.h"

namespace {

using app::PhrasePlayCountManager;
using app::PrefsService;
using platform::RuntimePlatform;

// Starts a scene that holds nothing but the count manager, on a platform the test chooses, and
// compares its answers with the text kept in the preference store or the counts file. Start can be
// called repeatedly, and each call makes a new manager that loads what was saved. NextRun also
// reopens the store first, so a count that survives it really was written.
class PhrasePlayCountTest : public apptest::SceneTestFixture {
 protected:
  void TearDown() override {
    // The platform is global state. Without this, later tests would run as whichever platform was
    // set last.
    platform::SetCurrentPlatform(RuntimePlatform::Other);
    apptest::SceneTestFixture::TearDown();
  }

  PhrasePlayCountManager& Start(RuntimePlatform platform = RuntimePlatform::Other) {
    // Set before the scene loads, because the manager chooses where to read its counts by the
    // platform.
    platform::SetCurrentPlatform(platform);
    engine::Engine::Instance().Reset();
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("PhrasePlayCountManager"))->AddComponent<PhrasePlayCountManager>();
    });
    // Not a fatal assertion, since those return without a value and this function has to return a
    // reference.
    EXPECT_NE(PhrasePlayCountManager::Instance, nullptr);
    return *PhrasePlayCountManager::Instance;
  }
  // The same platform in the next run: store reopened, nothing in memory.
  PhrasePlayCountManager& NextRun(RuntimePlatform platform) {
    Restart();
    return Start(platform);
  }

  std::string CountsFile() const {
    return engine::JoinPath(engine::JoinPath(folder, app::BaseUrls::appDataPath), "phrasePlayCounts.json");
  }
  static std::string Stored(const std::string& key, int count) {
    // The exact text, with this field order and no spaces, because the tests compare whole
    // strings. The key is inserted without escaping, so it must not contain quotes.
    return R"({"phrasesCounts":[{"fullPhraseName":")" + key + R"(","count":)" + std::to_string(count) + "}]}";
  }
};

TEST_F(PhrasePlayCountTest, ACountOfZeroOrOneGivesTheCommonCount) {
  auto& counts = Start();
  EXPECT_EQ(counts.GetCommonPhrasePlayCount(), 1) << "nothing stored";
  EXPECT_TRUE(counts.container.empty());
  counts.SetCount("en_calm.0.ana", 0);
  counts.SetCount("en_calm.1.ana", 1);
  counts.SetCount("en_calm.2.ana", 2);
  counts.SetCount("en_calm.3.ana", 5);
  // Set after the single counts, so the fallback has to be looked up when a count is asked for and
  // not when it is set.
  counts.SetCommonPhraseCount(3);
  const struct {
    const char* code;
    int count;
  } cases[] = {
      {"en_calm.0.ana", 3}, {"en_calm.1.ana", 3}, {"en_calm.2.ana", 2}, {"en_calm.3.ana", 5}, {"en_calm.9.ana", 3}};
  for (const auto& c : cases) EXPECT_EQ(counts.GetCount(c.code), c.count) << c.code;
  EXPECT_EQ(PrefsService::GetCommonPhrasePlayCounts(), 3);
}

TEST_F(PhrasePlayCountTest, IosKeepsTheCountsInThePreferenceStoreAndTheOthersInTheFile) {
  for (auto platform : {RuntimePlatform::Other, RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
    const bool ios = platform == RuntimePlatform::IPhonePlayer;
    const std::string name = ios ? "ios" : "file platform";
    // Both places are emptied before each pass, or the data of the platform before could pass for
    // this one's.
    engine::RemoveFile(CountsFile());
    Store().DeleteKey("v7_phrasePlayCount");

    Start(platform).SetCount("en_calm.2.ana", 4);
    // SetCount alone has to write, as nothing else asks for a save. The two checks together show
    // that just one of the places was used.
    EXPECT_EQ(engine::FileExists(CountsFile()), !ios) << name;
    EXPECT_EQ(PrefsService::GetPhrasePlayCounts().has_value(), ios) << name;
    const std::string stored = ios ? PrefsService::GetPhrasePlayCounts().value() : engine::ReadFile(CountsFile());
    EXPECT_EQ(stored, Stored("en_calm.2.ana", 4)) << name;

    auto& next = NextRun(platform);
    EXPECT_EQ(next.GetCount("en_calm.2.ana"), 4) << name;
    EXPECT_EQ(next.container.size(), 1u) << name;
  }
}

TEST_F(PhrasePlayCountTest, IosReadsTheKeyFirstAndTheFileOnlyWithoutIt) {
  // The file says 6 and the key says 3, so the number that comes back tells which of them was
  // read.
  engine::WriteFileAtomic(CountsFile(), Stored("en_calm.1.ana", 6));
  PrefsService::SetPhrasePlayCounts(Stored("en_calm.1.ana", 3));
  EXPECT_EQ(Start(RuntimePlatform::IPhonePlayer).GetCount("en_calm.1.ana"), 3);
  EXPECT_EQ(Start(RuntimePlatform::Android).GetCount("en_calm.1.ana"), 6) << "other platforms ignore the key";
  Store().DeleteKey("v7_phrasePlayCount");
  EXPECT_EQ(Start(RuntimePlatform::IPhonePlayer).GetCount("en_calm.1.ana"), 6);
}

TEST_F(PhrasePlayCountTest, AnUnreadableFileIsKeptAsideAndNeverOverwritten) {
  // Valid JSON whose count has the wrong type, which makes the whole file unreadable and not just
  // this entry.
  const std::string broken = R"({"phrasesCounts":[{"fullPhraseName":"en_calm.1.ana","count":"two"}]})";
  engine::WriteFileAtomic(CountsFile(), broken);
  // Remembers where the log stood, so the search below covers just the lines written while
  // loading.
  const auto logged = engine::Log::History().size();
  auto& counts = Start();
  EXPECT_TRUE(counts.container.empty());
  bool reported = false;
  for (auto i = logged; i < engine::Log::History().size(); ++i) {
    reported = reported || engine::Log::History()[i].find("<color=red>The phrase play counts") == 0;
  }
  EXPECT_TRUE(reported);
  EXPECT_FALSE(engine::FileExists(CountsFile()));
  EXPECT_EQ(engine::ReadFile(CountsFile() + ".bad"), broken);

  counts.SetCount("en_calm.2.ana", 2);
  // The new counts go into a fresh file, while the unreadable text stays under its other name.
  EXPECT_EQ(engine::ReadFile(CountsFile()), Stored("en_calm.2.ana", 2));

  // A second bad file does not replace the first one kept aside.
  engine::WriteFileAtomic(CountsFile(), "{");
  Start();
  EXPECT_EQ(engine::ReadFile(CountsFile() + ".bad"), broken);
  EXPECT_EQ(engine::ReadFile(CountsFile() + ".bad1"), "{");
}

TEST_F(PhrasePlayCountTest, AnUnreadableIosKeyIsKeptUnderTheBackupKey) {
  PrefsService::SetPhrasePlayCounts("not json");
  auto& counts = Start(RuntimePlatform::IPhonePlayer);
  EXPECT_TRUE(counts.container.empty());
  counts.SetCount("en_calm.2.ana", 2);
  // Checked after a count was saved, so the old text has survived the write that replaced the main
  // key.
  EXPECT_EQ(PrefsService::PhrasePlayCountsBackup.Get(), "not json");
  EXPECT_EQ(PrefsService::GetPhrasePlayCounts(), Stored("en_calm.2.ana", 2));
}

}  // namespace
