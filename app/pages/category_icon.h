#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/geometry.h"

namespace app {

// An icon by number for the own-phrase categories and the main page's cards,
// which can also be tinted.
class CategoryIcon : public engine::Component {
 public:
  // The pictures, one drawn icon object each; the shown one is active.
  std::vector<engine::GameObject*> Icon;

  int IconCount() const { return static_cast<int>(Icon.size()); }
  // An index at or past the end is logged and leaves the picture unchanged.
  void SetIcon(int icon);
  void SetColor(engine::Color color);
  int CurrentIcon() const { return current_; }

  static CategoryIcon* Create(engine::GameObject* parent, engine::RectTransform rect, engine::Color ink,
                              engine::Color badge);

 private:
  int current_ = -1;
};

}  // namespace app
