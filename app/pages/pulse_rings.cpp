#include "app/pages/pulse_rings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/clock.h"

namespace app {

PulseRings* PulseRings::Create(engine::GameObject* parent, float size, engine::Color color, int count) {
  auto* holder = parent->AddChild("Impulse");
  holder->rect = engine::RectTransform::Centered({size, size});
  auto* rings = holder->AddComponent<PulseRings>();
  rings->ringSize = size;
  for (int i = 0; i < count; ++i) {
    auto* disc = holder->AddChild("Disc" + std::to_string(i));
    disc->rect = engine::RectTransform::Centered({size, size});
    auto* image = disc->AddComponent<engine::Image>();
    image->color = engine::Color{color.r, color.g, color.b, 0};
    image->cornerRadius = size / 2;
    image->raycastTarget = false;
    rings->discs.push_back(image);
  }
  return rings;
}

void PulseRings::Play() {
  if (!playing) clock = 0;
  playing = true;
  fade = 1;
}

void PulseRings::Stop() { playing = false; }

void PulseRings::Update() {
  if (!playing && fade <= 0) return;
  const float dt = static_cast<float>(engine::Time::deltaTime());
  clock += dt;
  // Half a second to fade the discs in flight once stopped.
  if (!playing) fade = std::max(0.0f, fade - dt * 2);
  for (std::size_t i = 0; i < discs.size(); ++i) {
    // Each disc starts its own swell a share of the period after the one before.
    const float offset = static_cast<float>(i) / static_cast<float>(discs.size());
    Place(clock / period - offset, i);
  }
}

void PulseRings::Place(float phase, std::size_t index) const {
  auto* disc = discs[index];
  // Not started yet: waits unseen instead of popping in halfway.
  if (phase < 0) {
    disc->color.a = 0;
    return;
  }
  const float progress = std::fmod(phase, 1.0f);
  const float side = ringSize * (1 + spread * progress);
  disc->gameObject()->rect->SetSize({side, side});
  disc->cornerRadius = side / 2;
  disc->color.a = maxAlpha * (1 - progress) * fade;
}

}  // namespace app
