/*
 * Reads and changes the user's own phrases and categories in the user record, and works out which
 * phrases to play and where their audio lies. Phrase and category access goes through
 * GetPhrasesContainer, which picks the container of the current language. Adding or changing an
 * item alters the container, saves it and then raises the event, so listeners find the new state
 * already stored. For playing, a selection in currentPhrasesToListening takes precedence over the
 * active flags.
 */
#include "app/ownphrases/my_phrases_data.h"

#include <algorithm>

#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/net/easy_md5.h"
#include "app/ownphrases/my_phrases_downloader.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/files/files.h"
#include "engine/util/guid.h"

namespace app {
namespace {

// Returns end() for an unknown id; if an id occurs twice, the first match counts.
template <class T>
auto FindById(std::vector<T>& items, const std::string& id) {
  return std::find_if(items.begin(), items.end(), [&](const T& item) { return item.id == id; });
}

}  // namespace

MyPhrasesContainer& MyPhrasesData::GetPhrasesContainer() {
  const std::string language = PrefsService::GetLanguage().value_or("");
  auto* manager = AppUserSettingsManager::Instance;
  if (!manager) {
    static MyPhrasesContainer detached;
    detached = MyPhrasesContainer{language, {}, {}};
    return detached;
  }
  auto& containers = manager->data.user_phrases;
  auto found = std::find_if(containers.begin(), containers.end(),
                            [&](const MyPhrasesContainer& c) { return c.language == language; });
  if (found != containers.end()) return *found;
  // Nothing is saved at this point; the new container is written with the next save of the record.
  containers.push_back(MyPhrasesContainer{language, {}, {}});
  return containers.back();
}

std::vector<MyPhraseItem>& MyPhrasesData::GetPhraseItems() { return GetPhrasesContainer().phraseItems; }

std::vector<MyPhraseCategoryItem> MyPhrasesData::GetPhrasesCategories(bool excludePollingCategory) {
  // A copy, so the filter below leaves the stored list as it is.
  std::vector<MyPhraseCategoryItem> categories = GetPhrasesContainer().categories;
  if (excludePollingCategory) {
    std::erase_if(categories, [](const MyPhraseCategoryItem& c) { return c.pollingCategory; });
  }
  return categories;
}

void MyPhrasesData::SavePhrases() {
  if (auto* manager = AppUserSettingsManager::Instance) manager->SaveUserData(true);
}

void MyPhrasesData::AddNewPhrase(const MyPhraseItem& phraseItem) {
  GetPhraseItems().push_back(phraseItem);
  SavePhrases();
  OnPhraseAdded.Invoke(phraseItem);
}

void MyPhrasesData::ChangePhrase(const MyPhraseItem& phraseItem) {
  auto& items = GetPhraseItems();
  auto stored = FindById(items, phraseItem.id);
  // An id that isn't stored changes nothing: no save and no event.
  if (stored == items.end()) return;
  *stored = phraseItem;
  SavePhrases();
  OnPhraseChanged.Invoke(phraseItem);
}

void MyPhrasesData::RemovePhrase(const MyPhraseItem& phraseItem) {
  auto& items = GetPhraseItems();
  auto stored = FindById(items, phraseItem.id);
  if (stored == items.end()) return;
  // Copied before the erase, because the file names and the event below still need the item, and
  // phraseItem may itself refer to the erased element.
  const MyPhraseItem removed = *stored;
  items.erase(stored);
  SavePhrases();
  RemovePhraseFiles(removed, false);
  OnPhraseRemoved.Invoke(removed);
}

void MyPhrasesData::RemovePhraseFiles(const MyPhraseItem& phraseItem, bool myVoiceOnly) {
  // Server voicings are named by the hash of the text, so phrases with the same text share them,
  // one file per voice. The own recording is named by the phrase id, so it belongs to one phrase
  // and is deleted in either case.
  if (!myVoiceOnly && DataService::Instance) {
    if (const auto name = VoicedFileName(phraseItem.phrase, ".mp3")) {
      for (const auto& voice : DataService::Instance->voices()) {
        engine::RemoveFile(engine::JoinPath(MyPhrasesDownloader::GetCurrentPath(voice.id, true), *name));
      }
    }
  }
  engine::RemoveFile(GetMyVoicePath(phraseItem));
}

// Doesn't raise OnCategoryAdded; GetOrAddNewCategory does that after calling this.
void MyPhrasesData::AddCategory(const MyPhraseCategoryItem& category) {
  GetPhrasesContainer().categories.push_back(category);
  SavePhrases();
  if (refreshPlaceholder) refreshPlaceholder();
}

MyPhraseCategoryItem MyPhrasesData::GetOrAddNewCategory(const MyPhraseCategoryItem& category, bool findByName) {
  auto& categories = GetPhrasesContainer().categories;
  auto found = findByName ? std::find_if(categories.begin(), categories.end(),
                                         [&](const MyPhraseCategoryItem& c) { return c.name == category.name; })
                          : FindById(categories, category.id);
  // The stored category wins: the icon, flags and id passed in are dropped, and neither a save nor
  // an event follows.
  if (found != categories.end()) return *found;
  AddCategory(category);
  OnCategoryAdded.Invoke(category);
  return category;
}

void MyPhrasesData::ChangeCategory(const MyPhraseCategoryItem& category) {
  auto& categories = GetPhrasesContainer().categories;
  auto stored = FindById(categories, category.id);
  if (stored == categories.end()) return;
  *stored = category;
  SavePhrases();
  OnCategoryChanged.Invoke(category);
}

void MyPhrasesData::RemoveCategoryWithPhrases(const MyPhraseCategoryItem& categoryItem) {
  auto& container = GetPhrasesContainer();
  // categoryItem must not refer to an element of this list, because its id is read again below,
  // after the erase.
  std::erase_if(container.categories, [&](const MyPhraseCategoryItem& c) { return c.id == categoryItem.id; });
  // The recordings of the phrases go with them: nothing else would ever name those files again.
  std::vector<MyPhraseItem> removed;
  // The predicate also collects what it removes, since the file names are worked out from the
  // items after they have left the container.
  std::erase_if(container.phraseItems, [&](const MyPhraseItem& p) {
    if (p.categoryId != categoryItem.id) return false;
    removed.push_back(p);
    return true;
  });
  for (const auto& phrase : removed) RemovePhraseFiles(phrase, true);
  OnCategoryRemoved.Invoke();
  SavePhrases();
}

void MyPhrasesData::AddUserPhraseToCategory(const std::string& categoryName, const std::string& phraseText, int icon,
                                            bool pollingCategory) {
  MyPhraseCategoryItem category;
  category.id = engine::NewGuid();
  category.name = categoryName;
  category.icon = icon;
  category.pollingCategory = pollingCategory;
  category.active = true;
  // Looked up by name, so a second phrase under the same name joins the existing category, and the
  // icon and pollingCategory given here count only when the category is new. The phrase must take
  // stored.id, as the fresh id above is unused when a category was found.
  const MyPhraseCategoryItem stored = GetOrAddNewCategory(category, true);
  MyPhraseItem phrase;
  phrase.id = engine::NewGuid();
  phrase.phrase = phraseText;
  phrase.active = true;
  phrase.categoryId = stored.id;
  AddNewPhrase(phrase);
}

void MyPhrasesData::SetCurrentPhrasesToListening(std::optional<std::vector<MyPhraseItem>> phrases) {
  currentPhrasesToListening = std::move(phrases);
}

std::vector<MyPhraseItem> MyPhrasesData::GetActivePhraseItems() {
  // A selection is returned as it is, without checking active flags. An empty one still counts as
  // set and gives no phrases; only nullopt leads to the rules below.
  if (currentPhrasesToListening) return *currentPhrasesToListening;
  const auto& container = GetPhrasesContainer();
  // Collecting the inactive ids, not the active ones, keeps phrases whose category isn't in the
  // list.
  std::vector<std::string> inactive;
  for (const auto& category : container.categories) {
    if (!category.active) inactive.push_back(category.id);
  }
  std::vector<MyPhraseItem> active;
  for (const auto& phrase : container.phraseItems) {
    if (!phrase.active) continue;
    if (std::find(inactive.begin(), inactive.end(), phrase.categoryId) != inactive.end()) continue;
    active.push_back(phrase);
  }
  return active;
}

std::vector<MyPhraseItem> MyPhrasesData::GetMyOwnVoiced() {
  std::vector<MyPhraseItem> voiced;
  // Starts from the active phrases, so a selection set for listening limits this result too.
  for (const auto& phrase : GetActivePhraseItems()) {
    if (engine::FileExists(GetMyVoicePath(phrase))) voiced.push_back(phrase);
  }
  return voiced;
}

std::string MyPhrasesData::GetMyVoicePath(const MyPhraseItem& phraseItem) {
  // Named by id, so the recording stays with the phrase when its text is changed, unlike a server
  // voicing, whose name follows the text.
  return engine::JoinPath(MyPhrasesDownloader::GetCurrentPath(MyOwnVoicesFolder, false), phraseItem.id + ".wav");
}

std::optional<std::string> MyPhrasesData::VoicedFileName(const std::string& phrase, const std::string& ext) {
  auto hash = EasyMD5::Hash(phrase);
  if (!hash || hash->empty()) return std::nullopt;
  return *hash + ext;
}

bool MyPhrasesData::HasServerVoicing(const MyPhraseItem& phraseItem) {
  // False also covers the cases that can't be checked: no DataService, or no hash for the text.
  if (!DataService::Instance) return false;
  const auto name = VoicedFileName(phraseItem.phrase, ".mp3");
  if (!name) return false;
  for (const auto& voice : DataService::Instance->voices()) {
    if (engine::FileExists(engine::JoinPath(MyPhrasesDownloader::GetCurrentPath(voice.id, true), *name))) return true;
  }
  return false;
}

std::string MyPhrasesData::GetPhrasesFilePath() {
  // For the language "en" the name is my_own_phrases_en.json; with no language set, nothing stands
  // between the last underscore and the extension.
  return engine::JoinPath(engine::JoinPath(engine::PersistentDataPath(), BaseUrls::appDataPath),
                          "my_own_phrases_" + PrefsService::GetLanguage().value_or("") + ".json");
}

std::string MyPhrasesData::TrimTyped(const std::string& text) {
  constexpr const char* Trimmed = "* '\t";
  const auto first = text.find_first_not_of(Trimmed);
  // Text made up only of these characters comes out empty. Past this check at least one other
  // character exists, so last is valid.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(Trimmed);
  return text.substr(first, last - first + 1);
}

}  // namespace app
