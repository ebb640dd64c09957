/*
 * Records the handle's position and the track's colour as the off look, then derives both looks
 * from them when the toggle changes.
 */
#include "app/ui/switcher.h"

namespace app {

void Switcher::Awake() {
  toggle = GetComponent<engine::Toggle>();
  if (Handler) {
    if (!Handler->rect) Handler->rect = engine::RectTransform{};
    handlePosition = Handler->rect->AnchoredPosition();
    if (Handler->Parent()) parent = Handler->Parent()->GetComponent<engine::Image>();
  }
  if (parent) defaultParentColor = parent->color;
  if (!toggle) return;
  Subscribe(toggle->onValueChanged, [this](bool on) { handleSwitch(on); });
  // The recorded look is the off one, so a toggle that starts on is drawn once here.
  if (toggle->isOn()) handleSwitch(true);
}

void Switcher::handleSwitch(bool on) {
  // Negating mirrors around the anchor: off at x -20 means on at x 20.
  if (Handler && Handler->rect) Handler->rect->SetAnchoredPosition(on ? handlePosition * -1.0f : handlePosition);
  if (parent) parent->color = on ? activeParentColor : defaultParentColor;
}

}  // namespace app
