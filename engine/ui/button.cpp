/*
 * Runs the listeners on a click, but only while the button is enabled and interactable.
 */
#include "engine/ui/button.h"

namespace engine {

bool Button::CanClick() const { return IsInteractable() && IsActiveAndEnabled(); }

bool Button::Click() {
  if (!CanClick()) return false;
  // Iterates over a copy, since a listener may add or remove listeners.
  auto listeners = listeners_;
  for (auto& l : listeners) l();
  return true;
}

void Button::OnPointerClick(PointerEventData&) { Click(); }

}  // namespace engine
