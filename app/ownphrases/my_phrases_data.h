#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/state/app_user_settings.h"
#include "engine/core/static_event.h"

namespace app {

// The user's own phrases and categories of the current UI language, kept in
// the user record, and the rules for their audio file names. Every change
// that writes saves the whole record at once (and the server copy when
// signed in).
class MyPhrasesData {
 public:
  // Both the folder of own-voice recordings and the voice id of the user's own voice.
  static constexpr const char* MyOwnVoicesFolder = "myOwn";
  // The selection of the next listening; none means every active phrase.
  static inline std::optional<std::vector<MyPhraseItem>> currentPhrasesToListening;
  // The own-phrases page refreshes its placeholder; set while the page lives.
  static inline std::function<void()> refreshPlaceholder;

  static inline engine::Event<MyPhraseItem> OnPhraseAdded;
  static inline engine::Event<MyPhraseItem> OnPhraseChanged;
  static inline engine::Event<MyPhraseItem> OnPhraseRemoved;
  static inline engine::Event<MyPhraseCategoryItem> OnCategoryAdded;
  static inline engine::Event<MyPhraseCategoryItem> OnCategoryChanged;
  static inline engine::Event<> OnCategoryRemoved;

  // The container of the current language, appended when missing. Without a
  // user record, a container that lives until the next call.
  static MyPhrasesContainer& GetPhrasesContainer();
  static std::vector<MyPhraseItem>& GetPhraseItems();
  static std::vector<MyPhraseCategoryItem> GetPhrasesCategories(bool excludePollingCategory);
  static void SavePhrases();

  static void AddNewPhrase(const MyPhraseItem& phraseItem);
  static void ChangePhrase(const MyPhraseItem& phraseItem);
  static void RemovePhrase(const MyPhraseItem& phraseItem);
  static void RemovePhraseFiles(const MyPhraseItem& phraseItem, bool myVoiceOnly);
  static void AddCategory(const MyPhraseCategoryItem& category);
  static MyPhraseCategoryItem GetOrAddNewCategory(const MyPhraseCategoryItem& category, bool findByName);
  static void ChangeCategory(const MyPhraseCategoryItem& category);
  static void RemoveCategoryWithPhrases(const MyPhraseCategoryItem& categoryItem);
  static void AddUserPhraseToCategory(const std::string& categoryName, const std::string& phraseText, int icon,
                                      bool pollingCategory);

  static void SetCurrentPhrasesToListening(std::optional<std::vector<MyPhraseItem>> phrases);
  static std::vector<MyPhraseItem> GetActivePhraseItems();
  static std::vector<MyPhraseItem> GetMyOwnVoiced();
  // Audio/myOwn/{id}.wav
  static std::string GetMyVoicePath(const MyPhraseItem& phraseItem);
  // The file name of a phrase's server voicing: the text's MD5 hash and the
  // extension; none when no hash comes out, so the text itself never names a file.
  static std::optional<std::string> VoicedFileName(const std::string& phrase, const std::string& ext);
  // Whether the phrase's text has a server voicing in any voice of the registry.
  static bool HasServerVoicing(const MyPhraseItem& phraseItem);
  static std::string GetPhrasesFilePath();

  // Trims "*", space, "'" and tab at both ends of a typed text.
  static std::string TrimTyped(const std::string& text);
};

}  // namespace app
