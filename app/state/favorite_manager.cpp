/*
 * Keeps the favourites as point code texts in the loaded user settings record and parses them anew
 * for each query by category or language. Adding clears the phrase's exclusion through
 * BlackListManager, while removing erases the code, raises an event and refreshes the favourites
 * page. The listening's play list and the page's cards are both built from the codes of the
 * current language, with each phrase text looked up in the content registry. Queries read the
 * record in stored order, so lists and cards follow the order in which favourites were added.
 */
#include "app/state/favorite_manager.h"

#include <algorithm>

#include "app/content/data_service.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/black_list_manager.h"
#include "app/state/favorite_card.h"
#include "app/state/point_code.h"
#include "app/state/point_tint.h"
#include "engine/core/log.h"

namespace app {
namespace {

// The favourites whose parsed code passes the filter, in stored order; codes
// that do not parse name no phrase and are passed over. Read as views, so
// only the codes kept are copied.
template <class Keep>
std::vector<std::string> ValidCodes(const FavoriteContainer* favorites, Keep keep) {
  std::vector<std::string> codes;
  if (!favorites) return codes;
  for (const auto& code : favorites->phrases) {
    // The parsed views point into the stored text, so they hold only while that text is unchanged;
    // the filter must not keep them or alter the favourites.
    const auto parsed = PointCode::ParseView(code);
    if (parsed.Valid() && keep(parsed)) codes.push_back(code);
  }
  return codes;
}

// Stands for the category of every code while the registry holds none.
const Category& OwnPhrasesPlaceholder() {
  // A static object, because PhraseEntry carries a bare pointer to the category, and that pointer
  // must stay good after the lookup returns.
  static const Category placeholder = Category::OwnPhrases({}, {});
  return placeholder;
}

}  // namespace

void FavoriteManager::Awake() { Instance = this; }

void FavoriteManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

FavoriteContainer* FavoriteManager::container() const {
  auto* settings = AppUserSettingsManager::Instance;
  return settings ? &settings->data.favorites : nullptr;
}

bool FavoriteManager::IsContains(const std::string& determinator) const {
  const auto* favorites = container();
  // Compares whole texts, voice included: "en_5.3.a" and "en_5.3.b" count as two favourites
  // although both name phrase 3 of "en_5".
  return favorites &&
         std::find(favorites->phrases.begin(), favorites->phrases.end(), determinator) != favorites->phrases.end();
}

void FavoriteManager::Add(const std::string& determinator, engine::GameObject* point) {
  if (!container() || IsContains(determinator)) return;
  const auto code = PointCode::Parse(determinator);
  // No point is passed on, because the favourite colour is set just below. A text that does not
  // parse names no excluded phrase, so this step is passed over, yet the text is still stored.
  if (code.Valid() && BlackListManager::Instance)
    BlackListManager::Instance->Remove(code.categoryId, code.index, nullptr, true);
  if (point) SetPointFavoriteActive(point, true);
  // The container is asked for again instead of being kept from the check above, because clearing
  // the exclusion may have saved the record in between.
  if (auto* favorites = container()) favorites->phrases.push_back(determinator);
}

void FavoriteManager::Remove(const std::string& determinator, engine::GameObject* point, bool isSave) {
  auto* favorites = container();
  if (!favorites) return;
  // A copy: the caller's text may be the stored one that is erased below.
  const std::string code = determinator;
  const auto it = std::find(favorites->phrases.begin(), favorites->phrases.end(), code);
  if (it == favorites->phrases.end()) return;
  if (point) SetPointFavoriteActive(point, false);
  favorites->phrases.erase(it);
  if (isSave) Save();
  // Raised after the code is erased and, if asked for, saved, so a listener that calls IsContains
  // already gets false. The local copy is passed because the stored text no longer exists.
  OnFavoritePhraseRemoved.Invoke(code);
  // Needed even after Save, which refreshes the page too: without isSave this is the only refresh,
  // and with it this one also shows what the listeners changed.
  RefreshFavoritesPage();
}

void FavoriteManager::Toggle(const std::string& name, engine::GameObject* point, bool /*forceToggle*/) {
  if (IsContains(name)) {
    Remove(name, point, true);
    return;
  }
  Add(name, point);
}

void FavoriteManager::Save() {
  if (auto* settings = AppUserSettingsManager::Instance) settings->SaveUserData(true);
  RefreshFavoritesPage();
}

void FavoriteManager::RefreshFavoritesPage() {
  if (refreshFavoritesPage) refreshFavoritesPage();
}

std::vector<std::string> FavoriteManager::GetPhrasesByCategoryId(const std::string& categoryId) const {
  return ValidCodes(container(), [&](const PointCode::View& code) { return code.categoryId == categoryId; });
}

std::vector<int> FavoriteManager::GetPhraseIdsByCategoryId(const std::string& categoryId) const {
  std::vector<int> ids;
  const auto* favorites = container();
  if (!favorites) return ids;
  for (const auto& code : favorites->phrases) {
    const auto parsed = PointCode::ParseView(code);
    // Only the index is kept, so favourites of one phrase under different voices give the same
    // number more than once.
    if (parsed.Valid() && parsed.categoryId == categoryId) ids.push_back(parsed.index);
  }
  return ids;
}

std::size_t FavoriteManager::CountPhrasesByCategoryId(const std::string& categoryId) const {
  const auto* favorites = container();
  if (!favorites) return 0;
  return static_cast<std::size_t>(
      std::count_if(favorites->phrases.begin(), favorites->phrases.end(), [&](const std::string& code) {
        const auto parsed = PointCode::ParseView(code);
        return parsed.Valid() && parsed.categoryId == categoryId;
      }));
}

std::vector<std::string> FavoriteManager::GetLocalizedPhrasesOnly() const {
  const auto language = PrefsService::GetLanguage();
  // The filter below dereferences the language, so a missing choice has to end the call first.
  // With "en" chosen, "en_5.3.a" passes and "de_5.3.a" does not.
  if (!language) return {};
  return ValidCodes(container(), [&](const PointCode::View& code) { return code.language == *language; });
}

bool FavoriteManager::HasLocalizedPhrases() const {
  const auto language = PrefsService::GetLanguage();
  const auto* favorites = container();
  if (!language || !favorites) return false;
  // Stops at the first match and copies no codes, which makes it cheaper than building the
  // localized list to see whether it is empty.
  return std::any_of(favorites->phrases.begin(), favorites->phrases.end(), [&](const std::string& code) {
    const auto parsed = PointCode::ParseView(code);
    return parsed.Valid() && parsed.language == *language;
  });
}

std::optional<FavoriteManager::PhraseEntry> FavoriteManager::GetPhraseByDeterminator(
    const std::string& phraseItem) const {
  const auto* registry = DataService::Instance;
  // This test comes before parsing, so while the registry is empty even a damaged code yields the
  // placeholder with an empty phrase. Callers therefore can't take a result as proof that the
  // phrase exists.
  if (!registry || registry->categories().empty()) return PhraseEntry{&OwnPhrasesPlaceholder(), ""};
  const auto code = PointCode::ParseView(phraseItem);
  if (!code.Valid()) return std::nullopt;
  const auto& categories = registry->categories();
  const auto it = std::find_if(categories.begin(), categories.end(),
                               [&](const Category& category) { return category.id == code.categoryId; });
  // Valid() has already ruled out a negative index, so only the upper end is left to check: a
  // category with 10 phrases accepts 0 to 9. A favourite can outlast the phrase it names when the
  // content shrinks.
  if (it == categories.end() || code.index >= static_cast<int>(it->phrases.size())) return std::nullopt;
  // The phrase text is copied, but the category is a pointer into the registry's own list, so use
  // the entry before that list can change.
  return PhraseEntry{&*it, it->phrases[static_cast<std::size_t>(code.index)]};
}

FavoriteManager::PhrasesEntities FavoriteManager::GeneratePhrasesEntities() const {
  PhrasesEntities entities;
  for (const auto& name : GetLocalizedPhrasesOnly()) {
    const auto entry = GetPhraseByDeterminator(name);
    // A phrase that can't be found is skipped before anything is appended. This keeps the three
    // lists equal in length, so one position means the same phrase in each.
    if (!entry) {
      engine::Log::Info("Audio files for favorites are not downloaded");
      continue;
    }
    // The recording path of the category the code names, with the voice the
    // user chose for it or else the code's default voice.
    const auto code = PointCode::Parse(name);
    Category named;
    named.id = code.categoryId;
    named.default_voice = code.voiceId;
    entities.paths.push_back(DataService::GetCategoriesPhrasePath(named, code.index));
    entities.phrases.push_back(entry->phrase);
    entities.names.push_back(name);
  }
  return entities;
}

void FavoriteManager::InitFavoritesPage(engine::GameObject* favoritesParent) {
  int row = 0;
  for (const auto& code : GetLocalizedPhrasesOnly()) {
    // The row advances only when a card was made, so a phrase that is not found leaves no gap: if
    // the second of three codes fails, the cards take rows 0 and 1.
    if (InitPhraseCard(code, favoritesParent, row)) ++row;
  }
}

FavoriteCard* FavoriteManager::InitPhraseCard(const std::string& determinator, engine::GameObject* favoritesParent,
                                              int row) {
  if (!favoritesParent || !PhraseTemplate) return nullptr;
  const auto entry = GetPhraseByDeterminator(determinator);
  if (!entry) return nullptr;
  if (row < 0) {
    // Counted before the new card is created under the same parent, so it does not count itself:
    // three living cards give row 3. Destroyed children can still be in the list and must not push
    // the card down.
    row = static_cast<int>(std::count_if(favoritesParent->Children().begin(), favoritesParent->Children().end(),
                                         [](const auto& child) { return !child->IsDestroyed(); }));
  }
  auto* card = PhraseTemplate.Instantiate<FavoriteCard>(favoritesParent);
  if (!card) return nullptr;
  card->PlaceAt(row);
  card->SetDeterminator(determinator);
  card->SetPhraseText(entry->phrase);
  card->SetCategoryName(entry->category->name);
  if (card->RemoveButton) {
    // The code is captured by value because the reference ends with this call, while the button
    // may be pressed much later. Going through Instance instead of this makes a press do nothing
    // once the manager is gone.
    card->RemoveButton->AddListener([determinator] {
      if (Instance) Instance->Remove(determinator, nullptr, true);
    });
  }
  return card;
}

void FavoriteManager::SetPointFavoriteActive(engine::GameObject* point, bool active) const {
  // Both colours switch together, so the dot and its impulse particles show the same state; an
  // unmarked point gets the default pair.
  TintPoint(point, active ? FavoritePointColor : pointColor, active ? FavoritePointImpulseColor : pointImpulseColor);
}

void FavoriteManager::SetDefaultPointColors(engine::Color color, engine::Color impulseColor) {
  pointColor = color;
  pointImpulseColor = impulseColor;
}

}  // namespace app
