#pragma once

#include "app/ui/theme.h"
#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"

namespace app {

// A sliding on/off switch on a toggle: the handle moves to the mirrored
// position and the track takes the active colour while it is on.
class Switcher : public engine::Component {
 public:
  engine::GameObject* Handler = nullptr;
  engine::Color activeParentColor = theme::Accent;

  // Taken when the switch is created.
  engine::Toggle* toggle = nullptr;
  engine::Vec2 handlePosition;
  engine::Image* parent = nullptr;
  engine::Color defaultParentColor;

  void handleSwitch(bool on);

 protected:
  void Awake() override;
};

}  // namespace app
