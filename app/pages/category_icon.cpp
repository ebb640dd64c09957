/*
 * Shows one numbered design at a time, drawing it into its slot on first use and keeping it there
 * for later switches.
 */
#include "app/pages/category_icon.h"

#include <algorithm>

#include "app/pages/category_icon_art.h"
#include "engine/core/log.h"

namespace app {

void CategoryIcon::SetIcon(int icon) {
  if (icon >= IconCount() || icon < 0) {
    engine::Log::Error("Icon index out of range");
  } else {
    current = icon;
  }
  // Runs after a rejected number too, so the current design is drawn if it was not yet.
  ShowCurrent();
}

void CategoryIcon::ShowCurrent() {
  if (current < 0 || current >= IconCount()) return;
  auto& shown = Icon[current];
  if (!shown) shown = CategoryIconArt::Draw(gameObject(), current, diameter, inkColor, badgeColor);
  for (auto* icon : Icon) {
    if (icon) icon->SetActive(icon == shown);
  }
}

void CategoryIcon::SetColor(engine::Color color) {
  // Kept for designs drawn later; the loop reaches those that exist, and Tint skips empty slots.
  inkColor = color;
  for (auto* icon : Icon) CategoryIconArt::Tint(icon, color);
}

CategoryIcon* CategoryIcon::Create(engine::GameObject* parent, engine::RectTransform rect, engine::Color ink,
                                   engine::Color badge) {
  auto* holder = parent->AddChild("CategoryIcon");
  holder->rect = rect;
  auto* set = holder->AddComponent<CategoryIcon>();
  set->Icon.assign(CategoryIconArt::Count, nullptr);
  // The shorter side, so the round badge fits a rect that is not square.
  set->diameter = std::min(rect.SizeDelta().x, rect.SizeDelta().y);
  set->inkColor = ink;
  set->badgeColor = badge;
  // Drawn when first shown: the card that takes this icon names its own design at once.
  set->current = 0;
  return set;
}

}  // namespace app
