#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace app {

// Says that there are no talks: shown, when first enabled, exactly when the
// registry holds none.
class PsychologyEmptyMessage : public engine::Component {
 public:
  engine::GameObject* message = nullptr;

 protected:
  void Start() override;
};

}  // namespace app
