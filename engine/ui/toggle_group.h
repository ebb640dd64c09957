#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {

class Toggle;

// At most one of its toggles is on; unless allowSwitchOff, exactly one once
// the group has started and the user cannot turn the last one off.
class ToggleGroup : public Component {
 public:
  ~ToggleGroup() override;

  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  // The toggles of the group that are on and enabled.
  std::vector<Toggle*> ActiveToggles() const;
  // Turns every other toggle off.
  void NotifyToggleOn(Toggle* toggle, bool notify = true);

 protected:
  void Start() override;

 private:
  friend class Toggle;
  void Register(Toggle* toggle);
  void Unregister(Toggle* toggle);
  std::vector<Toggle*> Enabled() const;

  std::vector<Toggle*> toggles;
};

}  // namespace engine
