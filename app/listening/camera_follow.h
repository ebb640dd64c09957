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
  engine::GameObject* target = nullptr;
  engine::Vec3 destination;
  float smoothTime = 0.3f;
  std::vector<engine::GameObject*> carried;

 protected:
  void LateUpdate() override;

 private:
  engine::Vec2 velocity_;
};

}  // namespace app
