#pragma once

#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace app {

// One petal easing toward its target look, every frame: its opacity toward
// TargetAlpha, its size set from TargetSize by the frame's length.
class Petal : public engine::Component {
 public:
  float TargetAlpha = 1;
  float TargetSize = 0.3f;
  float CurrentAlpha = 1;
  // The petal's own image, found at creation.
  engine::Image* ImageComponent = nullptr;

  // One frame of dt seconds; no clock inside, so a test gives it any frame length.
  void Step(float dt);

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace app
