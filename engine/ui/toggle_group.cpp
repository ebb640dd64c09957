/*
 * Keeps a list of toggles it does not own and, when one comes on, switches the other enabled ones
 * off by writing their state directly; Start settles what was on beforehand.
 */
#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/ui/toggle.h"

namespace engine {

ToggleGroup::~ToggleGroup() {
  // Toggles that outlive the group would otherwise call Unregister on a destroyed object.
  for (Toggle* t : toggles) t->toggleGroup = nullptr;
}

void ToggleGroup::Register(Toggle* toggle) {
  if (std::find(toggles.begin(), toggles.end(), toggle) == toggles.end()) toggles.push_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) { std::erase(toggles, toggle); }

std::vector<Toggle*> ToggleGroup::Enabled() const {
  std::vector<Toggle*> out;
  for (Toggle* t : toggles) {
    if (t->IsActiveAndEnabled()) out.push_back(t);
  }
  return out;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : Enabled()) {
    if (t->isOn()) out.push_back(t);
  }
  return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  for (Toggle* t : Enabled()) {
    if (t == toggle || !t->isOn()) continue;
    // Off directly: going through the group again would keep it on.
    t->checked = false;
    t->UpdateGraphic();
    if (notify) t->onValueChanged.Invoke(false);
  }
}

void ToggleGroup::Start() {
  if (allowSwitchOff) return;
  auto enabled = Enabled();
  if (enabled.empty()) return;
  auto on = ActiveToggles();
  if (on.empty()) {
    enabled.front()->SetIsOn(true);
  } else {
    // The earliest registered enabled toggle that is on wins: with A off, B and C on, B stays and
    // C goes off.
    NotifyToggleOn(on.front());
  }
}

}  // namespace engine
