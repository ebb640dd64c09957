#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace app {

// The energy path's decoration, turning one degree a second about the screen axis.
class EnergyPathController : public engine::Component {
 public:
  // Degrees about the screen axis; decreases by the frame time each frame.
  float rotation = 0;

  // A faint two-armed spiral of light under parent (the tunnel), turned to the angle given.
  static EnergyPathController* Create(engine::GameObject* parent, float rotation);

 protected:
  void Update() override;
};

}  // namespace app
