#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"

namespace app {

class FavoriteCard;

// The favourites of the current language as cards with remove buttons, a
// placeholder while there are none, and a button that plays them all. The
// list is made again from the store every time the page is enabled; a card is
// built only for the rows near the visible part and made as a row scrolls in,
// so a page of thousands of favourites costs what the screen shows.
class FavoritesPage : public engine::Component {
 public:
  static inline FavoritesPage* Instance = nullptr;

  engine::Button* PlayButton = nullptr;
  engine::GameObject* ParentContainer = nullptr;
  std::vector<engine::GameObject*> Placeholder;

  // The placeholder shows exactly while the current language has no favourite.
  void UpdatePlaceholder();
  // The cards now built.
  int CardCount() const;
  // The rows of the list, one per favourite of the language whose phrase is found.
  int RowCount() const { return static_cast<int>(rows.size()); }

  // Rows built beyond the visible part, above and below it.
  static constexpr float BuiltBeyondView = 500;

  // The page's content under parent.
  static FavoritesPage* Create(engine::GameObject* parent);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  // Builds the rows scrolled into view and lets go of those scrolled out.
  void LateUpdate() override;
  // It lays out again what moved; with nothing moved it changes nothing.
  bool AtRest() const override { return true; }
  void OnDestroy() override;

 private:
  struct BuiltRow {
    int row;
    FavoriteCard* card;
  };

  void Rebuild();
  void ShowRowsInView(bool force);
  // Closes the removed row's gap.
  void HandleRemoved(const std::string& code);

  std::vector<std::string> rows;
  std::vector<BuiltRow> builtRows;
  int shownFrom = 0;
  int shownTo = 0;
};

}  // namespace app
