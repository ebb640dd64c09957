/*
 * Holds the repeat counts of single phrases in a map, next to one common count that applies where
 * a phrase has no larger count of its own. Awake works out the file path, reads the common count
 * from the preferences and then loads the map. Each change rewrites the whole collection as JSON,
 * to the preference store on iOS and to a file elsewhere. Text that does not parse is put aside at
 * load, before a later save can replace it.
 */
#include "app/state/phrase_play_count_manager.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "app/content/base_urls.h"
#include "app/prefs/prefs_service.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/util/json_record.h"
#include "platform/native_player.h"

namespace app {
namespace {

bool OnIos() { return platform::CurrentPlatform() == platform::RuntimePlatform::IPhonePlayer; }

}  // namespace

void PhrasePlayCountManager::Awake() {
  // An object that fails to claim the single instance stops here and loads nothing, so its path
  // stays empty.
  if (!ClaimInstance(false)) return;
  path = engine::JoinPath(engine::JoinPath(engine::PersistentDataPath(), BaseUrls::appDataPath), FileName);
  commonPhrasePlayCount = PrefsService::GetCommonPhrasePlayCounts();
  Load();
}

void PhrasePlayCountManager::OnDestroy() { ReleaseInstance(); }

void PhrasePlayCountManager::Load() {
  container.clear();
  if (OnIos()) {
    // When the store holds nothing yet, loading goes on to the file. Counts found there reach the
    // store with the next save.
    if (auto stored = PrefsService::GetPhrasePlayCounts()) {
      // The next save overwrites the stored text, so the unreadable one is copied to the backup
      // first.
      if (!Parse(*stored, "the preference store")) PrefsService::PhrasePlayCountsBackup.Set(*stored);
      return;
    }
  }
  if (!engine::FileExists(path)) return;
  std::string text;
  try {
    text = engine::ReadFile(path);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The phrase play counts cannot be read: ") + e.what());
    KeepFileAside();
    return;
  }
  if (!Parse(text, path)) KeepFileAside();
}

bool PhrasePlayCountManager::Parse(const std::string& text, const std::string& where) {
  PlayCountCollection collection;
  try {
    // Parsed into a local collection first, so a failure leaves the map as it was.
    collection = engine::FromJsonText<PlayCountCollection>(text);
  } catch (const std::exception& e) {
    engine::Log::Error("The phrase play counts in " + where + " cannot be read; they are kept aside: " + e.what());
    return false;
  }
  // A repeated key keeps its last count rather than failing the whole load.
  for (const auto& playCount : collection.phrasesCounts) container[playCount.fullPhraseName] = playCount.count;
  return true;
}

void PhrasePlayCountManager::KeepFileAside() {
  std::string aside = path + ".bad";
  // Looks for the first free name, ".bad", then ".bad1", ".bad2" and so on, so that files kept
  // earlier survive.
  for (int n = 1; engine::FileExists(aside); ++n) aside = path + ".bad" + std::to_string(n);
  std::error_code error;
  // The form with an error code reports failure without throwing, so a failed move is logged and
  // start-up goes on.
  std::filesystem::rename(path, aside, error);
  if (error) {
    engine::Log::Error("The unreadable play-count file " + path + " cannot be moved aside: " + error.message());
    return;
  }
  engine::Log::Info("The unreadable play-count file is kept as " + aside);
}

std::int32_t PhrasePlayCountManager::GetCount(const std::string& determinator) const {
  const auto found = container.find(determinator);
  // A stored 1 or less counts as no choice of its own. With a common count of 3, a stored 1 gives
  // 3 and a stored 4 gives 4.
  if (found != container.end() && found->second > 1) return found->second;
  return commonPhrasePlayCount;
}

void PhrasePlayCountManager::SetCount(const std::string& determinator, std::int32_t count) {
  container[determinator] = count;
  Save();
}

void PhrasePlayCountManager::SetCommonPhraseCount(std::int32_t count) {
  commonPhrasePlayCount = count;
  PrefsService::SetCommonPhrasePlayCounts(count);
  Save();
}

void PhrasePlayCountManager::Save() {
  PlayCountCollection collection;
  for (const auto& [name, count] : container) collection.phrasesCounts.push_back({name, count});
  const std::string json = engine::ToJsonText(collection);
  if (OnIos()) {
    PrefsService::SetPhrasePlayCounts(json);
    return;
  }
  try {
    // Atomic, so that a write cut short does not leave half a file in place of the earlier counts.
    engine::WriteFileAtomic(path, json);
  } catch (const std::exception& e) {
    // The counts stay in memory and go out with the next change.
    engine::Log::Error(std::string("The phrase play counts cannot be saved: ") + e.what());
  }
}

}  // namespace app
