#pragma once

#include "engine/core/static_event.h"
#include "engine/ui/selectable.h"

namespace engine {

class ToggleGroup;

// An on/off switch: a click flips it. The graphic (a checkmark child) is
// active exactly when it is on. In a group, turning one on turns the others off.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  ~Toggle() override;

  GameObject* graphic = nullptr;
  Event<bool> onValueChanged;

  bool isOn() const { return checked; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  ToggleGroup* group() const { return toggleGroup; }
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& data) override;

 protected:
  void OnEnable() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void UpdateGraphic();

  bool checked = false;
  ToggleGroup* toggleGroup = nullptr;
};

}  // namespace engine
