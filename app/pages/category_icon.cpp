#include "app/pages/category_icon.h"

#include <algorithm>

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
  const float diameter = std::min(rect.SizeDelta().x, rect.SizeDelta().y);
  for (int motif = 0; motif < CategoryIconArt::Count; ++motif) {
    set->Icon.push_back(CategoryIconArt::Draw(holder, motif, diameter, ink, badge));
  }
  set->SetIcon(0);
  return set;
}

}  // namespace app
