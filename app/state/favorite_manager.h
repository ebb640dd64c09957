#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/content/content_records.h"
#include "app/state/app_user_settings.h"
#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"

namespace app {

class FavoriteCard;

// The user's favourite phrases, kept as point codes in the user record. Also
// colours the listening path's points by that mark, builds the favourites
// listening and the favourites page's cards. One object of the main scene.
class FavoriteManager : public engine::Component {
 public:
  static inline FavoriteManager* Instance = nullptr;
  // The user chose to play only the favourites of the current category.
  static inline bool isOnlyFavoritePlayed = false;
  // The user asked for a listening of all favourites.
  static inline engine::Event<> OnFavoriteListeningOpen;
  // Raised with the point code of every favourite removed.
  static inline engine::Event<std::string> OnFavoritePhraseRemoved;
  // Set by the favourites page while it exists: shows or hides its placeholder.
  static inline std::function<void()> refreshFavoritesPage;

  // A favourite's phrase as the registry holds it.
  struct PhraseEntry {
    const Category* category;  // the registry's own, never none
    std::string phrase;
  };
  // The play list of a favourites listening: three lists of equal length.
  struct PhrasesEntities {
    std::vector<std::string> paths;
    std::vector<std::string> phrases;
    std::vector<std::string> names;
  };

  engine::Color FavoritePointColor{1, 0.77f, 0.41f, 1};
  engine::Color FavoritePointImpulseColor{1, 0.85f, 0.55f, 1};
  engine::ObjectTemplate PhraseTemplate;

  const engine::Color& PointColor() const { return pointColor; }
  const engine::Color& PointImpulseColor() const { return pointImpulseColor; }

  // The favourites of the current user record; none while no record is loaded.
  FavoriteContainer* container() const;

  bool IsContains(const std::string& determinator) const;
  // Clears the phrase's exclusion; the record is written by the next save.
  void Add(const std::string& determinator, engine::GameObject* point);
  void Remove(const std::string& determinator, engine::GameObject* point, bool isSave);
  void Toggle(const std::string& name, engine::GameObject* point, bool forceToggle);
  void Save();

  // Codes that do not parse are left out of every list below.
  std::vector<std::string> GetPhrasesByCategoryId(const std::string& categoryId) const;
  std::vector<int> GetPhraseIdsByCategoryId(const std::string& categoryId) const;
  // The size of GetPhrasesByCategoryId(categoryId), without the list.
  std::size_t CountPhrasesByCategoryId(const std::string& categoryId) const;
  // The favourites of the current UI language; none while no language is chosen.
  std::vector<std::string> GetLocalizedPhrasesOnly() const;
  // GetLocalizedPhrasesOnly() is not empty.
  bool HasLocalizedPhrases() const;
  // None when the code's category or phrase is not in the registry.
  std::optional<PhraseEntry> GetPhraseByDeterminator(const std::string& phraseItem) const;
  PhrasesEntities GeneratePhrasesEntities() const;

  void InitFavoritesPage(engine::GameObject* favoritesParent);
  // None when the phrase cannot be found. The card goes at `row`, or after
  // the cards already under the parent when that is negative.
  FavoriteCard* InitPhraseCard(const std::string& determinator, engine::GameObject* favoritesParent, int row = -1);

  void SetPointFavoriteActive(engine::GameObject* point, bool active) const;
  void SetDefaultPointColors(engine::Color color, engine::Color impulseColor);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void RefreshFavoritesPage();

  engine::Color pointColor{1, 1, 1, 1};
  engine::Color pointImpulseColor{1, 1, 1, 1};
};

}  // namespace app
