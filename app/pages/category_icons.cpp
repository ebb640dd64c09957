/*
 * Keeps a category's icon set as slots filled on demand, so that switching designs shows one and
 * hides the others already drawn.
 */
#include "app/pages/category_icons.h"

#include <algorithm>

#include "app/pages/category_icon_art.h"

namespace app {

void CategoryIcons::SetCurrentIconIndex(int index) {
  // With 14 slots, 14 or -1 changes nothing here, though the current design is still drawn if it
  // was not yet.
  if (index >= 0 && index < static_cast<int>(icons.size())) current = index;
  ShowCurrent();
}

void CategoryIcons::ShowCurrent() {
  if (current < 0 || current >= static_cast<int>(icons.size())) return;
  // A reference to the slot, so the drawing made below is stored and found again next time.
  auto& shown = icons[current];
  if (!shown) shown = CategoryIconArt::Draw(gameObject(), current, diameter, inkColor, badgeColor);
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
  // A badge is round, so the shorter side limits it.
  set->diameter = std::min(rect.SizeDelta().x, rect.SizeDelta().y);
  set->inkColor = ink;
  set->badgeColor = badge;
  // Drawn when first shown: the tile that takes this set names its own design at once.
  set->current = 0;
  return set;
}

}  // namespace app
