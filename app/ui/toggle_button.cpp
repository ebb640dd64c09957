/*
 * Holds an on/off state and redraws its two images after each change; Start draws the initial one,
 * so a value put in active before then shows.
 */
#include "app/ui/toggle_button.h"

namespace app {

void ToggleButton::Awake() {
  if (!button) button = GetComponent<engine::Button>();
  if (button) button->AddListener([this] { Click(); });
}

void ToggleButton::Start() { UpdateImages(); }

void ToggleButton::SetActive(bool state) {
  active = state;
  UpdateImages();
}

void ToggleButton::SetIsDisabled(bool state) {
  if (button) button->interactable = !state;
}

void ToggleButton::Click() {
  active = !active;
  UpdateImages();
  // Called last, so the handler finds the state and images already updated.
  OnClick(active);
}

void ToggleButton::UpdateImages() {
  if (defaultImage) defaultImage->SetActive(!active);
  if (activeImage) activeImage->SetActive(active);
}

}  // namespace app
