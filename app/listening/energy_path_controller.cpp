#include "app/listening/energy_path_controller.h"

#include <cmath>
#include <numbers>
#include <string>

#include "app/ui/theme.h"
#include "engine/core/clock.h"
#include "engine/world/sprite_renderer.h"

namespace app {
namespace {

constexpr int Arms = 2;
constexpr int DotsPerArm = 18;

}  // namespace

EnergyPathController* EnergyPathController::Create(engine::GameObject* parent, float rotation) {
  auto* path = parent->AddChild("EnergyPath");
  path->transform.rotation.z = rotation;
  for (int arm = 0; arm < Arms; ++arm) {
    for (int k = 0; k < DotsPerArm; ++k) {
      const float along = static_cast<float>(k) / (DotsPerArm - 1);
      // Out from the centre in a widening curve; the dots grow and fade towards the rim.
      const float radius = 0.9f + 4.8f * along;
      const float angle = (180.0f * static_cast<float>(arm) + 200.0f * along) * std::numbers::pi_v<float> / 180.0f;
      auto* dot = path->AddChild("Arm" + std::to_string(arm) + "Dot" + std::to_string(k));
      dot->transform.position = {radius * std::cos(angle), radius * std::sin(angle), 0};
      auto* sprite = dot->AddComponent<engine::SpriteRenderer>();
      const float size = 0.12f + 0.16f * along;
      sprite->size = {size, size};
      sprite->color = theme::Glow;
      sprite->color.a = 0.34f - 0.18f * along;
      sprite->additive = true;
      // Faint dust: turning, it repaints only around its dots, never the glow.
      sprite->glows = false;
      // Under the tunnel's light and the points.
      sprite->sortingOrder = -1;
    }
  }
  auto* controller = path->AddComponent<EnergyPathController>();
  controller->rotation = rotation;
  return controller;
}

void EnergyPathController::Update() {
  rotation -= static_cast<float>(engine::Time::deltaTime());
  gameObject()->transform.rotation.z = rotation;
}

}  // namespace app
