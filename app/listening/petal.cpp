#include "app/listening/petal.h"

#include <algorithm>

#include "app/listening/image_extension.h"
#include "engine/core/clock.h"

namespace app {

void Petal::Awake() { ImageComponent = GetComponent<engine::Image>(); }

void Petal::Update() { Step(static_cast<float>(engine::Time::deltaTime())); }

void Petal::Step(float dt) {
  const float toward = std::clamp(dt * 0.8f, 0.0f, 1.0f);
  CurrentAlpha = std::clamp(CurrentAlpha + (TargetAlpha - CurrentAlpha) * toward, 0.0f, 1.0f);
  if (ImageComponent) ImageExtension::SetImageColor(*ImageComponent, CurrentAlpha);
  // The size is set afresh from 1 each frame, not eased: a longer frame gives a larger petal.
  const float f = std::clamp(2 * dt, 0.0f, 1.0f);
  const float size = 1 + ((TargetSize + 0.7f) - 1) * f;
  auto& scale = gameObject()->transform.scale;
  scale = {size, size, scale.z};
}

}  // namespace app
