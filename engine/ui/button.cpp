#include "engine/ui/button.h"

#include "engine/ui/canvas_group.h"

namespace engine {

bool Button::CanClick() const {
  if (!interactable || !IsActiveAndEnabled()) return false;
  for (GameObject* o = gameObject(); o; o = o->Parent()) {
    if (auto* group = o->GetComponent<CanvasGroup>(); group && !group->interactable) return false;
  }
  return true;
}

bool Button::Click() {
  if (!CanClick()) return false;
  auto listeners = listeners_;
  for (auto& l : listeners) l();
  return true;
}

}  // namespace engine
