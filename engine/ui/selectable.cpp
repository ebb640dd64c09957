/*
 * Combines a widget's own flag with the CanvasGroups above it and tracks the press. The focus
 * lives in the EventSystem, so IsSelected compares against that shared selection.
 */
#include "engine/ui/selectable.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"

namespace engine {

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  // Starts at the object itself, so a CanvasGroup beside the widget counts too.
  for (const GameObject* o = gameObject(); o; o = o->Parent()) {
    if (auto* group = o->GetComponent<CanvasGroup>(); group && !group->interactable) return false;
  }
  return true;
}

bool Selectable::IsSelected() const {
  return gameObject() && EventSystem::Instance().currentSelectedGameObject() == gameObject();
}

void Selectable::Select() {
  if (IsActiveAndEnabled()) EventSystem::Instance().SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed = true;
  Select();
}

void Selectable::OnPointerUp(PointerEventData&) { pressed = false; }

void Selectable::OnDisable() {
  pressed = false;
  // Checked first, so disabling one widget leaves another's focus alone.
  if (IsSelected()) EventSystem::Instance().SetSelectedGameObject(nullptr);
}

}  // namespace engine
