#pragma once

#include "engine/core/component.h"

namespace engine {

// Opacity and interactivity for a whole subtree of screen elements.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  // The product of this group's alpha and every enclosing group's.
  static float EffectiveAlpha(const GameObject* object);
};

}  // namespace engine
