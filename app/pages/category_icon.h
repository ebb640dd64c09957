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
  // One slot per design, in icon order; a design is drawn the first time it
  // is shown, and the shown one is active.
  std::vector<engine::GameObject*> Icon;

  int IconCount() const { return static_cast<int>(Icon.size()); }
  // An index at or past the end is logged and leaves the picture unchanged.
  void SetIcon(int icon);
  // Tints the drawn designs and those drawn later.
  void SetColor(engine::Color color);
  int CurrentIcon() const { return current; }

  static CategoryIcon* Create(engine::GameObject* parent, engine::RectTransform rect, engine::Color ink,
                              engine::Color badge);

 protected:
  // An icon no one gave a number by now shows the first design.
  void Start() override { ShowCurrent(); }

 private:
  void ShowCurrent();

  int current = -1;
  float diameter = 0;
  engine::Color inkColor;
  engine::Color badgeColor;
};

}  // namespace app
