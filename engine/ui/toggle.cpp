#include "engine/ui/toggle.h"

#include "engine/ui/toggle_group.h"

namespace engine {

Toggle::~Toggle() {
  if (group_) group_->Unregister(this);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (group_ == group) return;
  if (group_) group_->Unregister(this);
  group_ = group;
  if (!group_) return;
  group_->Register(this);
  if (isOn_ && IsActiveAndEnabled()) group_->NotifyToggleOn(this);
}

void Toggle::Set(bool on, bool notify) {
  const bool before = isOn_;
  isOn_ = on;
  if (group_ && group_->IsActiveAndEnabled() && IsActiveAndEnabled()) {
    // The last toggle on in a group that does not allow it stays on.
    if (isOn_ || (!group_->allowSwitchOff && !group_->AnyTogglesOn())) {
      isOn_ = true;
      group_->NotifyToggleOn(this, notify);
    }
  }
  UpdateGraphic();
  if (notify && isOn_ != before) onValueChanged.Invoke(isOn_);
}

void Toggle::OnEnable() {
  UpdateGraphic();
  if (group_ && isOn_ && group_->IsActiveAndEnabled()) group_->NotifyToggleOn(this);
}

void Toggle::UpdateGraphic() {
  if (graphic) graphic->SetActive(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace engine
