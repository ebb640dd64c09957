#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/geometry.h"

namespace app {

// A category's own icon, one of a set picked by the category's icon number.
class CategoryIcons : public engine::Component {
 public:
  // One slot per design of the set, in icon order. A design is drawn the
  // first time it is shown (a catalogue of many tiles draws one each); the
  // shown one is active.
  std::vector<engine::GameObject*> icons;

  // An index outside the set leaves the shown picture as it is.
  void SetCurrentIconIndex(int index);
  int CurrentIconIndex() const { return current; }

  // The set under parent, showing the first design.
  static CategoryIcons* Create(engine::GameObject* parent, engine::RectTransform rect, engine::Color ink,
                               engine::Color badge);

 protected:
  // A set no one gave an index by now shows its first design.
  void Start() override { ShowCurrent(); }

 private:
  void ShowCurrent();

  int current = -1;
  float diameter = 0;
  engine::Color inkColor;
  engine::Color badgeColor;
};

}  // namespace app
