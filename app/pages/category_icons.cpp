#include "app/pages/category_icons.h"

#include "app/pages/category_icon_art.h"

namespace app {

void CategoryIcons::SetCurrentIconIndex(int index) {
  if (index < 0 || index >= static_cast<int>(icons.size())) return;
  current_ = index;
  for (int i = 0; i < static_cast<int>(icons.size()); ++i) {
    if (icons[i]) icons[i]->SetActive(i == index);
  }
}

CategoryIcons* CategoryIcons::Create(engine::GameObject* parent, engine::RectTransform rect, engine::Color ink,
                                     engine::Color badge) {
  auto* holder = parent->AddChild("CategoryIcons");
  holder->rect = rect;
  auto* set = holder->AddComponent<CategoryIcons>();
  set->icons = CategoryIconArt::DrawAll(holder, rect.SizeDelta(), ink, badge);
  set->SetCurrentIconIndex(0);
  return set;
}

}  // namespace app
