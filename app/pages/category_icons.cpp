#include "app/pages/category_icons.h"

#include <algorithm>

#include "app/pages/category_icon_art.h"

namespace app {

void CategoryIcons::SetCurrentIconIndex(int index) {
  if (index >= 0 && index < static_cast<int>(icons.size())) current_ = index;
  ShowCurrent();
}

void CategoryIcons::ShowCurrent() {
  if (current_ < 0 || current_ >= static_cast<int>(icons.size())) return;
  auto& shown = icons[current_];
  if (!shown) shown = CategoryIconArt::Draw(gameObject(), current_, diameter_, ink_, badge_);
  for (auto* icon : icons) {
    if (icon) icon->SetActive(icon == shown);
  }
}

CategoryIcons* CategoryIcons::Create(engine::GameObject* parent, engine::RectTransform rect, engine::Color ink,
                                     engine::Color badge) {
  auto* holder = parent->AddChild("CategoryIcons");
  holder->rect = rect;
  auto* set = holder->AddComponent<CategoryIcons>();
  set->icons.assign(CategoryIconArt::Count, nullptr);
  set->diameter_ = std::min(rect.SizeDelta().x, rect.SizeDelta().y);
  set->ink_ = ink;
  set->badge_ = badge;
  // Drawn when first shown: the tile that takes this set names its own design at once.
  set->current_ = 0;
  return set;
}

}  // namespace app
