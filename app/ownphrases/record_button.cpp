/*
 * Keeps two independent states, active and disabled, and shows them through the icon's picture and
 * colour; Enable and Disable leave the active flag and the picture as they are.
 */
#include "app/ownphrases/record_button.h"

namespace app {

void RecordButton::Awake() {
  if (!button) button = GetComponent<engine::Button>();
  if (button) button->AddListener([this] { Toggle(); });
}

void RecordButton::ActivateButton() {
  active = true;
  Show(iconTwo, activeColor);
}

void RecordButton::DeactivateButton() {
  active = false;
  Show(iconOne, initialColor);
}

void RecordButton::Enable() {
  if (!button) return;
  if (currentIcon) currentIcon->color = initialColor;
  button->interactable = true;
  disabled = false;
}

void RecordButton::Disable() {
  if (!button) return;
  if (currentIcon) currentIcon->color = disabledColor;
  button->interactable = false;
  disabled = true;
}

void RecordButton::Toggle() {
  if (active) {
    ActivateButton();
  } else {
    DeactivateButton();
  }
}

void RecordButton::Show(const std::string& icon, engine::Color color) {
  // Without an icon only the flags change. An empty picture name keeps the current picture but
  // still recolours it.
  if (!currentIcon) return;
  if (!icon.empty()) currentIcon->source = icon;
  currentIcon->color = color;
}

}  // namespace app
