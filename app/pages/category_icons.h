#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/geometry.h"

namespace app {

// A category's own icon, one of a set picked by the category's icon number.
class CategoryIcons : public engine::Component {
 public:
  // The pictures, one drawn icon object each; the shown one is active.
  std::vector<engine::GameObject*> icons;

  // An index outside the set leaves the shown picture as it is.
  void SetCurrentIconIndex(int index);
  int CurrentIconIndex() const { return current_; }

  // The whole icon set drawn under parent, the first one shown.
  static CategoryIcons* Create(engine::GameObject* parent, engine::RectTransform rect, engine::Color ink,
                               engine::Color badge);

 private:
  int current_ = -1;
};

}  // namespace app
