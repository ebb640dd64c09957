/*
 * Multiplies group alphas from the object up to its root, so two nested groups at 0.5 give 0.25.
 */
#include "engine/ui/canvas_group.h"

namespace engine {

float CanvasGroup::EffectiveAlpha(const GameObject* object) {
  float alpha = 1;
  for (const GameObject* o = object; o; o = o->Parent()) {
    if (auto* g = o->GetComponent<CanvasGroup>()) alpha *= g->alpha;
  }
  return alpha;
}

}  // namespace engine
