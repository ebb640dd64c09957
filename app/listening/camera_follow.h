#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/geometry.h"

namespace app {

// Keeps the main camera on the marker while a listening is on screen, so the
// current point stays in view, and glides it back to destination otherwise.
// Objects in `carried` (the tunnel effect) stay centred on the view.
class CameraFollow : public engine::Component {
 public:
  // World units: about a hundredth of a pixel, and as little speed.
  static constexpr float SettleDistance = 1e-4f;
  static constexpr float SettleSpeed = 1e-3f;

  engine::GameObject* target = nullptr;
  engine::Vec3 destination;
  float smoothTime = 0.3f;
  std::vector<engine::GameObject*> carried;

 protected:
  void LateUpdate() override;
  // Arrived where it glides to.
  bool AtRest() const override;

 private:
  engine::Vec2 velocity;
};

}  // namespace app
