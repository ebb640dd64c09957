/*
 * Flips a slider between 0 and 1 on a press, after Start has turned off its own input.
 */
#include "app/ui/toggler.h"

namespace app {

void Toggler::Awake() { slider_ = GetComponent<engine::Slider>(); }

void Toggler::Start() {
  if (slider_) slider_->interactable = false;
}

void Toggler::OnPointerDown(engine::PointerEventData& /*data*/) {
  if (!slider_) return;
  // Any value but 0 counts as on, so 0.5 also goes to 0.
  slider_->SetValue(slider_->value() == 0 ? 1 : 0);
}

}  // namespace app
