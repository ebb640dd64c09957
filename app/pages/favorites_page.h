#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"

namespace app {

// The favourites of the current language as cards with remove buttons, a
// placeholder while there are none, and a button that plays them all. The
// cards are made again from the store every time the page is enabled.
class FavoritesPage : public engine::Component {
 public:
  static inline FavoritesPage* Instance = nullptr;

  engine::Button* PlayButton = nullptr;
  engine::GameObject* ParentContainer = nullptr;
  std::vector<engine::GameObject*> Placeholder;

  // The placeholder shows exactly while the current language has no favourite.
  void UpdatePlaceholder();
  // The cards now listed, in order.
  int CardCount() const;

  // The page's content under parent.
  static FavoritesPage* Create(engine::GameObject* parent);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  // Closes the gaps of removed cards.
  void LateUpdate() override;
  void OnDestroy() override;
};

}  // namespace app
