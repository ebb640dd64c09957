/*
 * Stores an on/off state that a click or a setter changes through Set, which settles it with the
 * group first, then updates the graphic, then tells listeners.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/toggle_group.h"

namespace engine {

Toggle::~Toggle() {
  if (toggleGroup) toggleGroup->Unregister(this);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (toggleGroup == group) return;
  if (toggleGroup) toggleGroup->Unregister(this);
  toggleGroup = group;
  if (!toggleGroup) return;
  toggleGroup->Register(this);
  if (checked && IsActiveAndEnabled()) toggleGroup->NotifyToggleOn(this);
}

void Toggle::Set(bool on, bool notify) {
  const bool before = checked;
  // Written before the group is asked, so AnyTogglesOn no longer counts this toggle when it is
  // being switched off.
  checked = on;
  if (toggleGroup && toggleGroup->IsActiveAndEnabled() && IsActiveAndEnabled()) {
    // The last toggle on in a group that does not allow it stays on.
    if (checked || (!toggleGroup->allowSwitchOff && !toggleGroup->AnyTogglesOn())) {
      checked = true;
      toggleGroup->NotifyToggleOn(this, notify);
    }
  }
  UpdateGraphic();
  // A refused switch-off ends with checked equal to before, so listeners hear nothing.
  if (notify && checked != before) onValueChanged.Invoke(checked);
}

void Toggle::OnEnable() {
  UpdateGraphic();
  if (toggleGroup && checked && toggleGroup->IsActiveAndEnabled()) toggleGroup->NotifyToggleOn(this);
}

void Toggle::UpdateGraphic() {
  if (graphic) graphic->SetActive(checked);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!checked);
}

}  // namespace engine
