/*
 * Builds a ring out of stacked filled discs and turns only its arc, each frame, by speed times
 * frame time about an axis fixed at start.
 */
#include "app/ui/load_bar.h"

#include <algorithm>
#include <cmath>

#include "app/ui/screen_parts.h"
#include "app/ui/theme.h"
#include "engine/core/clock.h"
#include "engine/ui/image.h"

namespace app {

void LoadBar::Start() {
  // The default speed of 0 would never turn, so it becomes 1. The sign is then dropped, leaving
  // the sense of rotation to direction alone.
  if (speed == 0) speed = 1;
  speed = std::fabs(speed);
  axis = direction == -1 ? engine::Vec3{0, 0, -1} : engine::Vec3{0, 0, 1};
}

void LoadBar::Update() {
  const float step = speed * static_cast<float>(engine::Time::deltaTime());
  auto& rotation = gameObject()->transform.rotation;
  // Kept within one turn so a long wait does not wear down float precision.
  rotation.x = std::fmod(rotation.x + axis.x * step, 360.0f);
  rotation.y = std::fmod(rotation.y + axis.y * step, 360.0f);
  rotation.z = std::fmod(rotation.z + axis.z * step, 360.0f);
}

engine::GameObject* LoadBar::AddSpinner(engine::GameObject* parent, const char* name, float size, engine::Color hole) {
  auto* spinner = parent->AddChild(name);
  spinner->rect = engine::RectTransform::Centered({size, size});
  // Size 60 gives a ring of 7.2, so a halo of 74.4 and a hole of 45.6.
  const float ring = std::max(4.0f, size * 0.12f);

  ScreenParts::AddDisc(spinner, "Halo", size + ring * 2, ScreenParts::WithAlpha(theme::Accent, 0.12f));
  ScreenParts::AddDisc(spinner, "Track", size, ScreenParts::WithAlpha(theme::Glow, 0.18f));
  auto* arc = ScreenParts::AddDisc(spinner, "Arc", size, theme::Accent);
  arc->filled = true;
  arc->fillMethod = engine::FillMethod::Radial360;
  arc->fillAmount = 0.3f;
  arc->gameObject()->AddComponent<LoadBar>()->speed = 270;
  // Added last, so it covers the middle of the arc and track.
  ScreenParts::AddDisc(spinner, "Hole", size - ring * 2, ScreenParts::Opaque(hole));
  return spinner;
}

}  // namespace app
