/*
 * Gives the app's preferences named accessors over fixed keys of the key-value store. Most
 * accessors pass straight through to one PrefInt or PrefString. The voice chosen for each category
 * is different: all choices share one JSON text, parsed by LoadVoices into a mapping that is kept
 * with the text it came from. SetCategoryVoice rewrites that whole text and then replaces the
 * mapping. The counters are read, raised by one and stored again.
 */
#include "app/prefs/prefs_service.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/store/key_value_store.h"
#include "engine/util/json_record.h"

namespace app {
namespace {

// These strings are the names under which values are stored, so changing one makes the value
// already saved under it unreachable. The prefixes aren't uniform and must be kept exactly as they
// are.
const PrefString Language("v7_languageV1");
const PrefString Voices("v7_voices");
const PrefString SelectedMusicUrl("v7_selectedMusicUrl");
const PrefString LastOpenedCategory("lastOpenedCategory");
// Reads as 1 until first stored, unlike the counters below that start at 0.
const PrefInt CommonPhrasePlayCount("v7_commonPhrasePlayCount", 1);
const PrefString PhrasePlayCount("v7_phrasePlayCount");
const PrefInt RateIsDone("v7_rateIsDone", 0);
const PrefString LegacySettings("v7_settingsV1");
const PrefString LegacyProgress("v7_currentProgress");
const PrefString LegacyBlackList("v7_blackList");
const std::string CategoryLatestVersionPrefix = "v7_latestVersionV1";

// Reached through a function, so building the constants in this file doesn't touch the store.
engine::KeyValueStore& KeyValues() { return engine::KeyValueStore::Instance(); }

}  // namespace

const PrefString PrefsService::AppUserSettings("AppUserSettings");
const PrefString PrefsService::AppDefaultUserSettings("AppDefaultUserSettings");
const PrefString PrefsService::AppUserSettingsBackup("AppUserSettingsBackup");
const PrefString PrefsService::PhrasePlayCountsBackup("v7_phrasePlayCountBackup");
const PrefString PrefsService::SelectedPictureUrl("v7_selectedPictureUrl");
const PrefString PrefsService::WelcomePollingState("welcomePollingState");
// The default decides what a key never stored reads as. With -1 it can be told from a stored
// version 0; with 0, as here, it can't.
const PrefInt PrefsService::CategoriesVersion("v7_versionV1", 0);
const PrefInt PrefsService::ArticlesVersion("v7_articlesVersion", -1);
const PrefInt PrefsService::PicturesVersion("v7_picturesVersion", -1);
const PrefInt PrefsService::TranslationsVersion("v7_translationsVersion", -1);
const PrefInt PrefsService::MusicVersion("v7_musicVersion", -1);
const PrefInt PrefsService::NotificationsVersion("v7_notificationsVersion", -1);
const PrefInt PrefsService::VoicesVersion("voicesVersion", 0);
const PrefInt PrefsService::CategoryExitCount("v7_categoryExitCount", 0);
const PrefInt PrefsService::TutorialShowState("v7_tutorialShowState", 0);
const PrefInt PrefsService::MyPhrasesTutorialShowState("myPhrasesTutorialShowState", 0);
// Reads as 1, not 0, while nothing has been stored.
const PrefInt PrefsService::DefaultTimer("defaultTimer", 1);
const PrefInt PrefsService::AndroidNotificationsRequest("androidNotificationsRequest", 0);
const PrefInt PrefsService::StartsAppCount("v7_startAppCount", 0);

std::optional<std::string> PrefsService::GetLanguage() { return Language.Get(); }
void PrefsService::SetLanguage(const std::string& languageName) { Language.Set(languageName); }
// Tests whether the key is present, whatever text it holds.
bool PrefsService::IsLanguage() { return Language.IsAvailable(); }

void PrefsService::ClearSelectedLanguage() {
  Language.Erase();
  // Erase doesn't save by itself, so the removal is flushed here.
  KeyValues().Save();
}

int PrefsService::GetVersion() { return CategoriesVersion.Get(); }
void PrefsService::SetVersion(int versionState) { CategoriesVersion.Set(versionState); }
int PrefsService::GetArticlesVersion() { return ArticlesVersion.Get(); }
void PrefsService::SetArticlesVersion(int version) { ArticlesVersion.Set(version); }
int PrefsService::GetPicturesVersion() { return PicturesVersion.Get(); }
void PrefsService::SetPicturesVersion(int version) { PicturesVersion.Set(version); }
int PrefsService::GetTranslationsVersion() { return TranslationsVersion.Get(); }
void PrefsService::SetTranslationsVersion(int version) { TranslationsVersion.Set(version); }

// The key is made per call from the prefix, the category and the voice: category "12" with voice
// "en" reads v7_latestVersionV112en. A pair never stored gives 0. The setter must join the parts
// in the same order, or the two would miss each other.
int PrefsService::GetCategoryLatestVersion(const std::string& categoryId, const std::string& audioVoiceId) {
  return PrefInt(CategoryLatestVersionPrefix + categoryId + audioVoiceId, 0).Get();
}

void PrefsService::SetCategoryLatestVersion(const std::string& categoryId, int version,
                                            const std::string& audioVoiceId) {
  PrefInt(CategoryLatestVersionPrefix + categoryId + audioVoiceId, 0).Set(version);
}

// One mapping shared by all callers, created on first use. LoadVoices and SetCategoryVoice replace
// it whole.
PrefsService::VoiceMapping& PrefsService::Mapping() {
  static VoiceMapping mapping;
  return mapping;
}

// Returns a reference into the shared mapping, whose content a later load or SetCategoryVoice
// replaces, so a caller that wants to change or keep it must take a copy. Throws engine::Error
// when the stored text can't be parsed.
const std::vector<std::pair<std::string, std::string>>& PrefsService::LoadVoices() {
  // Read afresh whenever the stored text is not the one last read, so the
  // mapping always is the open store's, whichever store that is.
  const std::string stored = Voices.Get().value_or("");
  auto& mapping = Mapping();
  if (mapping.loaded && mapping.text == stored) return mapping.dict;
  // Filled apart from the mapping, so a parse that throws leaves the previous mapping untouched.
  std::vector<std::pair<std::string, std::string>> dict;
  if (!stored.empty()) {
    VoiceRecordCollection collection;
    try {
      collection = engine::FromJsonText<VoiceRecordCollection>(stored);
    } catch (const std::exception& e) {
      throw engine::Error(std::string("Stored voice choice is unreadable: ") + e.what());
    }
    for (auto& record : collection.records) {
      // A repeated id keeps its first place but takes the last name: (a, x), (b, y), (a, z) become
      // (a, z), (b, y).
      auto it = std::find_if(dict.begin(), dict.end(), [&](const auto& e) { return e.first == record.id; });
      if (it == dict.end()) {
        dict.emplace_back(record.id, record.name);
      } else {
        it->second = record.name;
      }
    }
  }
  // The text is kept beside the result, because the check above compares it with the store on the
  // next call.
  mapping = {true, stored, std::move(dict)};
  return mapping.dict;
}

// The fallback covers only a category without a choice; unreadable stored text still throws from
// LoadVoices.
std::string PrefsService::GetCategoryVoice(const std::string& categoryId, const std::string& voiceFallback) {
  const auto& dict = LoadVoices();
  auto it = std::find_if(dict.begin(), dict.end(), [&](const auto& e) { return e.first == categoryId; });
  return it == dict.end() ? voiceFallback : it->second;
}

void PrefsService::SetCategoryVoice(const std::string& categoryId, const std::string& voiceId) {
  // A copy on purpose: editing the shared mapping in place would change it before the store has
  // accepted the new text. If the stored text is unreadable, this throws before anything is
  // overwritten.
  auto dict = LoadVoices();
  auto it = std::find_if(dict.begin(), dict.end(), [&](const auto& e) { return e.first == categoryId; });
  if (it == dict.end()) {
    dict.emplace_back(categoryId, voiceId);
  } else {
    it->second = voiceId;
  }
  VoiceRecordCollection collection;
  // The whole mapping is written, not just the changed entry, since all choices live under one
  // key.
  for (const auto& [category, voice] : dict) collection.records.push_back({category, voice});
  // The same string goes to the store and into the mapping, so the next LoadVoices finds them
  // equal and skips parsing.
  const std::string text = engine::ToJsonText(collection);
  Voices.Set(text);
  // Only once it is stored: a failed write leaves the mapping as the store has it.
  Mapping() = {true, text, std::move(dict)};
}

std::optional<std::string> PrefsService::GetSelectedMusicUrl() { return SelectedMusicUrl.Get(); }
void PrefsService::SetSelectedMusicUrl(const std::string& url) { SelectedMusicUrl.Set(url); }
std::optional<std::string> PrefsService::GetLastOpenedCategoryId() { return LastOpenedCategory.Get(); }
void PrefsService::SetLastOpenedCategoryId(const std::string& id) { LastOpenedCategory.Set(id); }
int PrefsService::GetCommonPhrasePlayCounts() { return CommonPhrasePlayCount.Get(); }
void PrefsService::SetCommonPhrasePlayCounts(int count) { CommonPhrasePlayCount.Set(count); }
std::optional<std::string> PrefsService::GetPhrasePlayCounts() { return PhrasePlayCount.Get(); }
// The text is stored as given, with no check of its form.
void PrefsService::SetPhrasePlayCounts(const std::string& phrasePlayCountJson) {
  PhrasePlayCount.Set(phrasePlayCountJson);
}

// A counter never stored starts from its default, so with a default of 0 the first call stores 1.
void PrefsService::Increment(const PrefInt& counter) { counter.Set(counter.Get() + 1); }
void PrefsService::UpdateCategoryExitCount() { Increment(CategoryExitCount); }

// The presence of the key is the answer, not its value: a stored 0 would count as done too.
bool PrefsService::IsRateDoneState() { return RateIsDone.IsAvailable(); }
void PrefsService::SetRateIsDoneState() { RateIsDone.Set(1); }

// The three values from here on can be tested for, read and erased, but have no setter here. Each
// getter gives none once its key is gone.
bool PrefsService::IsSettings() { return LegacySettings.IsAvailable(); }
std::optional<std::string> PrefsService::GetSettings() { return LegacySettings.Get(); }
void PrefsService::EraseSettings() { LegacySettings.Erase(); }
bool PrefsService::HasProgress() { return LegacyProgress.IsAvailable(); }
std::optional<std::string> PrefsService::GetProgress() { return LegacyProgress.Get(); }
void PrefsService::EraseProgress() { LegacyProgress.Erase(); }
bool PrefsService::HasBlackList() { return LegacyBlackList.IsAvailable(); }
std::optional<std::string> PrefsService::GetBlackList() { return LegacyBlackList.Get(); }
void PrefsService::EraseBlackList() { LegacyBlackList.Erase(); }

}  // namespace app
