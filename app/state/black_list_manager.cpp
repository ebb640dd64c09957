/*
 * Keeps the indices of excluded phrases, grouped by category, directly in the loaded user settings
 * record, with no copy of its own. Lookups by category go through GetIndexOfCategory, which adds
 * an entry for an unknown id, so even a query can lengthen the list. Adding and removing change
 * the record first and then write it through Save. When a point object is passed along, its
 * colours follow the mark, and adding also drops the point's favourite.
 */
#include "app/state/black_list_manager.h"

#include <algorithm>

#include "app/state/app_user_settings_manager.h"
#include "app/state/favorite_manager.h"
#include "app/state/point_tint.h"
#include "engine/core/log.h"

namespace app {
namespace {

// A linear scan over the stored indices. Add asks this before it appends, so adding the same
// phrase twice leaves one index in the list.
bool Holds(const BlackListCategory& entry, int phraseIndex) {
  return std::find(entry.phrases.begin(), entry.phrases.end(), phraseIndex) != entry.phrases.end();
}

}  // namespace

void BlackListManager::Awake() { Instance = this; }

void BlackListManager::OnDestroy() {
  // Awake lets the newest object take over Instance, so an older one that is destroyed later must
  // not clear the pointer of its successor.
  if (Instance == this) Instance = nullptr;
}

BlackListContainer* BlackListManager::container() const {
  auto* settings = AppUserSettingsManager::Instance;
  return settings ? &settings->data.black_list : nullptr;
}

BlackListCategory* BlackListManager::Entry(const std::string& categoryId) {
  const int index = GetIndexOfCategory(categoryId);
  // A non-negative index means that a record was found, so container() is not null here. The
  // pointer leads into a vector: a later call that adds a category can move the entries and leave
  // it dangling, so fetch it anew after such calls.
  return index < 0 ? nullptr : &container()->categories[static_cast<std::size_t>(index)];
}

int BlackListManager::GetIndexOfCategory(const std::string& categoryId) {
  auto* black = container();
  if (!black) return -1;
  auto& categories = black->categories;
  const auto it = std::find_if(categories.begin(), categories.end(),
                               [&](const BlackListCategory& entry) { return entry.category_id == categoryId; });
  if (it != categories.end()) return static_cast<int>(it - categories.begin());
  // Appended at the end so that the positions callers already hold stay right: with two entries
  // present, the new one gets 2 and the others keep 0 and 1. Nothing is written here; the empty
  // entry goes out with the next save.
  categories.push_back(BlackListCategory{categoryId, {}});
  return static_cast<int>(categories.size()) - 1;
}

bool BlackListManager::IsPhraseInBlackList(const std::string& categoryId, int phraseIndex, int _indexOfCategory) {
  auto* black = container();
  if (!black) return false;
  const auto& categories = black->categories;
  // A position taken before the list changed may no longer name this category.
  const bool given = _indexOfCategory >= 0 && _indexOfCategory < static_cast<int>(categories.size()) &&
                     categories[static_cast<std::size_t>(_indexOfCategory)].category_id == categoryId;
  if (given) return Holds(categories[static_cast<std::size_t>(_indexOfCategory)], phraseIndex);
  const auto* entry = Entry(categoryId);
  return entry && Holds(*entry, phraseIndex);
}

void BlackListManager::Add(const std::string& categoryId, int phraseIndex, engine::GameObject* point) {
  if (phraseIndex < 0) return;
  const auto* entry = Entry(categoryId);
  if (!entry || Holds(*entry, phraseIndex)) return;
  if (point) {
    // The favourite goes first because its removal gives the point the favourites' default
    // colours. Tinting for the exclusion afterwards makes the excluded colours the ones that stay.
    if (auto* favorites = FavoriteManager::Instance) favorites->Remove(point->Name(), point, true);
    SetPointBlackActive(point, true);
  }
  // Looked up again: listeners of the favourite's removal may have added entries.
  auto* current = Entry(categoryId);
  if (!current) return;
  current->phrases.push_back(phraseIndex);
  Save();
}

void BlackListManager::Remove(const std::string& _categoryId, int _indexPhrase, engine::GameObject* point,
                              bool isSave) {
  auto* entry = Entry(_categoryId);
  if (!entry) return;
  const auto it = std::find(entry->phrases.begin(), entry->phrases.end(), _indexPhrase);
  // A phrase that is not excluded ends the call here, with no tint, no log line and no save.
  if (it == entry->phrases.end()) return;
  entry->phrases.erase(it);
  if (point) SetPointBlackActive(point, false);
  engine::Log::Info("<color=red>BLACKLIST REMOVE:</color> Phrase: " + std::to_string(_indexPhrase) + " from " +
                    _categoryId + ", total " + std::to_string(entry->phrases.size()));
  if (isSave) Save();
}

void BlackListManager::Toggle(const std::string& _categoryId, int _indexPhrase, engine::GameObject* point,
                              bool /*forceToggle*/) {
  // Passing -1 skips the position check and finds the entry by its id, since no position is known
  // here.
  if (IsPhraseInBlackList(_categoryId, _indexPhrase, -1)) {
    Remove(_categoryId, _indexPhrase, point, true);
    return;
  }
  Add(_categoryId, _indexPhrase, point);
}

void BlackListManager::Save() {
  if (auto* settings = AppUserSettingsManager::Instance) settings->SaveUserData(true);
}

const std::vector<std::int32_t>& BlackListManager::GetPhrases(const std::string& categoryId) {
  // The method returns a reference, so the empty answer needs an object that outlives the call.
  // One shared list serves every call made while no record is loaded.
  static const std::vector<std::int32_t> none;
  const auto* entry = Entry(categoryId);
  return entry ? entry->phrases : none;
}

int BlackListManager::GetPhrasesCount(const std::string& categoryId) {
  return static_cast<int>(GetPhrases(categoryId).size());
}

void BlackListManager::SetPointBlackActive(engine::GameObject* point, bool active) const {
  // Clearing the mark does not bring back the colour the point had before; it applies the stored
  // default pair, which stays white until SetDefaultPointColors is called.
  TintPoint(point, active ? BlackPointColor : pointColor, active ? BlackPointImpulseColor : pointImpulseColor);
}

void BlackListManager::SetDefaultPointColors(engine::Color color, engine::Color impulseColor) {
  pointColor = color;
  pointImpulseColor = impulseColor;
}

}  // namespace app
