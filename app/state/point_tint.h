#pragma once

#include "engine/core/game_object.h"
#include "engine/core/geometry.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"

namespace app {

// Colours a phrase point of the listening path: its own dot and the impulse
// particles of its child effect. New particles take the colour; those in
// flight keep theirs and fade out.
inline void TintPoint(engine::GameObject* point, engine::Color dotColor, engine::Color impulseColor) {
  if (!point) return;
  if (auto* dot = point->GetComponent<engine::SpriteRenderer>()) dot->color = dotColor;
  if (auto* impulse = point->GetComponentInChildren<engine::ParticleSystem>(true)) impulse->startColor = impulseColor;
}

}  // namespace app
