#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/prefs/pref_int.h"
#include "engine/core/static_event.h"
#include "engine/util/json_fields.h"

namespace app {

// The stored voice choice of one category.
struct VoiceRecord {
  std::string id;    // category id
  std::string name;  // voice id
  JSON_FIELDS(id, name)
};

struct VoiceRecordCollection {
  std::vector<VoiceRecord> records;
  JSON_FIELDS(records)
};

// Owns every key name of the preference store and its typed accessors. No
// other code names keys of its own.
class PrefsService {
 public:
  static std::optional<std::string> GetLanguage();
  static void SetLanguage(const std::string& languageName);
  static bool IsLanguage();
  static void ClearSelectedLanguage();

  static int GetVersion();
  static void SetVersion(int versionState);
  static int GetArticlesVersion();
  static void SetArticlesVersion(int version);
  static int GetPicturesVersion();
  static void SetPicturesVersion(int version);
  static int GetTranslationsVersion();
  static void SetTranslationsVersion(int version);

  static int GetCategoryLatestVersion(const std::string& categoryId, const std::string& audioVoiceId);
  static void SetCategoryLatestVersion(const std::string& categoryId, int version, const std::string& audioVoiceId);

  static std::string GetCategoryVoice(const std::string& categoryId, const std::string& voiceFallback);
  static void SetCategoryVoice(const std::string& categoryId, const std::string& voiceId);

  static std::optional<std::string> GetSelectedMusicUrl();
  static void SetSelectedMusicUrl(const std::string& url);
  static std::optional<std::string> GetLastOpenedCategoryId();
  static void SetLastOpenedCategoryId(const std::string& id);
  static int GetCommonPhrasePlayCounts();
  static void SetCommonPhrasePlayCounts(int count);
  static std::optional<std::string> GetPhrasePlayCounts();
  static void SetPhrasePlayCounts(const std::string& phrasePlayCountJson);
  static void UpdateCategoryExitCount();
  static bool IsRateDoneState();
  static void SetRateIsDoneState();

  // Stored data of earlier versions, read once by the migration and erased.
  static bool IsSettings();
  static std::optional<std::string> GetSettings();
  static void EraseSettings();
  static bool HasProgress();
  static std::optional<std::string> GetProgress();
  static void EraseProgress();
  static bool HasBlackList();
  static std::optional<std::string> GetBlackList();
  static void EraseBlackList();

  // Read through PrefInt: absent counts as the default; add one; write.
  static void Increment(const PrefInt& counter);

  static const PrefString AppUserSettings;
  static const PrefString AppDefaultUserSettings;
  // A stored user record that could not be read, kept aside instead of lost.
  static const PrefString AppUserSettingsBackup;
  // Stored play counts that could not be read, kept aside instead of overwritten.
  static const PrefString PhrasePlayCountsBackup;
  static const PrefString SelectedPictureUrl;
  static const PrefString WelcomePollingState;
  static const PrefInt CategoriesVersion;
  static const PrefInt ArticlesVersion;
  static const PrefInt PicturesVersion;
  static const PrefInt TranslationsVersion;
  static const PrefInt MusicVersion;
  static const PrefInt NotificationsVersion;
  static const PrefInt VoicesVersion;
  static const PrefInt CategoryExitCount;
  static const PrefInt TutorialShowState;
  static const PrefInt MyPhrasesTutorialShowState;
  static const PrefInt DefaultTimer;
  static const PrefInt AndroidNotificationsRequest;
  static const PrefInt StartsAppCount;

  // Raised with the new background picture address when it changes.
  static inline engine::Event<std::string> onSelectedPictureUrlChanged;

 private:
  // The voice choices as last read from the stored text, and that text.
  struct VoiceMapping {
    bool loaded = false;
    std::string text;
    std::vector<std::pair<std::string, std::string>> dict;
  };
  static const std::vector<std::pair<std::string, std::string>>& LoadVoices();
  static VoiceMapping& Mapping();
};

}  // namespace app
