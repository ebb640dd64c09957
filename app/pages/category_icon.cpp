#include "app/pages/category_icon.h"

#include "app/pages/category_icon_art.h"
#include "engine/core/log.h"

namespace app {

void CategoryIcon::SetIcon(int icon) {
  if (icon >= IconCount() || icon < 0) {
    engine::Log::Error("Icon index out of range");
    return;
  }
  current_ = icon;
  for (int i = 0; i < IconCount(); ++i) {
    if (Icon[i]) Icon[i]->SetActive(i == icon);
  }
}

void CategoryIcon::SetColor(engine::Color color) {
  for (auto* icon : Icon) CategoryIconArt::Tint(icon, color);
}

CategoryIcon* CategoryIcon::Create(engine::GameObject* parent, engine::RectTransform rect, engine::Color ink,
                                   engine::Color badge) {
  auto* holder = parent->AddChild("CategoryIcon");
  holder->rect = rect;
  auto* set = holder->AddComponent<CategoryIcon>();
  set->Icon = CategoryIconArt::DrawAll(holder, rect.SizeDelta(), ink, badge);
  set->SetIcon(0);
  return set;
}

}  // namespace app
