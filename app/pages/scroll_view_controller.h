#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/static_event.h"
#include "engine/ui/scroll_rect.h"

namespace app {

// Culls a long list: each item container keeps its place, but its single
// child is active only near the visible part, from 500 units above the scroll
// position to 1000 below it.
class ScrollViewController : public engine::Component {
 public:
  static constexpr float ShownAbove = 500;
  static constexpr float ShownBelow = 1000;

  // The item containers, in insertion order.
  std::vector<engine::GameObject*> itemsList;
  // Found on the object when first enabled if not set.
  engine::ScrollRect* scrollView = nullptr;
  // The scrolled content; the scroll view's content when not set.
  engine::GameObject* ContentBlock = nullptr;

  // Raised first in each culling pass with the range shown, as distances below the content's
  // top: an owner that makes its items lazily adds those that fall in it before they are culled.
  engine::Event<float, float> onCulling;

  void ClearItemsList() { itemsList.clear(); }
  void AddItemToList(engine::GameObject* item) { itemsList.push_back(item); }
  // The culling pass. An item without exactly one child ends it, leaving the later items as they were.
  void UpdateVisibility();
  // How far below the content's top a point of the object lies: its top edge at 1, its bottom at 0.
  float PlaceOf(const engine::GameObject& object, float pivotY) const;

 protected:
  void OnEnable() override;

 private:
  bool subscribed = false;
};

}  // namespace app
