#include "app/listening/flower_tree_button.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/listening/petal.h"
#include "app/ui/theme.h"
#include "engine/core/clock.h"

namespace app {
namespace {

constexpr int PetalCount = 8;
constexpr double BreathGrow = 1;
constexpr double BreathHold = 1;
constexpr double BreathShrink = 0.5;
constexpr double BreathRest = 2;
constexpr double ColorMove = 3;
constexpr double ColorHold = 3;

engine::Image* AddPlainImage(engine::GameObject* parent, const std::string& name, engine::RectTransform rect,
                             engine::Color color, float cornerRadius) {
  auto* object = parent->AddChild(name);
  object->rect = rect;
  auto* image = object->AddComponent<engine::Image>();
  image->color = color;
  image->cornerRadius = cornerRadius;
  image->raycastTarget = false;
  return image;
}

}  // namespace

FlowerTreeButton* FlowerTreeButton::Create(engine::GameObject* parent, engine::RectTransform rect) {
  auto* root = parent->AddChild("FlowerTreeButton");
  root->rect = rect;
  auto* flower = root->AddComponent<FlowerTreeButton>();
  const float diameter = std::min(rect.SizeDelta().x, rect.SizeDelta().y);
  const float inner = diameter * 0.12f;
  const float length = diameter * 0.38f;
  const float width = diameter * 0.2f;
  const engine::Color lilac{0.97f, 0.8f, BlueFrom, 0.85f};
  for (int i = 0; i < PetalCount; ++i) {
    // Each petal on an arm turned about the centre, so it points outwards.
    auto* arm = root->AddChild("PetalArm" + std::to_string(i));
    arm->rect = engine::RectTransform::Stretch();
    arm->transform.rotation.z = -360.0f * static_cast<float>(i) / PetalCount;
    auto* image =
        AddPlainImage(arm, "Petal" + std::to_string(i),
                      engine::RectTransform::Centered({width, length}, {0, inner + length / 2}), lilac, width / 2);
    auto* petal = image->gameObject()->AddComponent<Petal>();
    petal->TargetAlpha = petal->CurrentAlpha = lilac.a;
    // Alternate petals a touch larger, so the crown is not a plain star.
    petal->TargetSize = i % 2 == 0 ? 0.3f : 0.36f;
    flower->petals.push_back(image);
  }
  const float core = diameter * 0.3f;
  AddPlainImage(root, "Core", engine::RectTransform::Centered({core, core}), theme::Accent, core / 2);
  return flower;
}

void FlowerTreeButton::Start() {
  started = true;
  StartRoutines();
}

// Deactivation stopped the routines; they start again from the scale the emblem has now.
void FlowerTreeButton::OnEnable() {
  if (started) StartRoutines();
}

void FlowerTreeButton::StartRoutines() {
  StopRoutine(breathing);
  StopRoutine(coloring);
  breathing = StartRoutine(Breathe());
  coloring = StartRoutine(ShiftPetalColor());
}

void FlowerTreeButton::Update() {
  auto& rotation = gameObject()->transform.rotation;
  const float a = rotation.z;
  float next = a + ((a - TurnStep) - a) * TurnFraction;
  // A whole turn less changes nothing drawn and keeps the angle small enough to stay exact.
  if (next <= -360) next += 360;
  rotation.z = next;
}

engine::Routine FlowerTreeButton::Move(double duration, std::function<void(float)> apply) {
  const double start = engine::Time::time();
  while (true) {
    double t = (engine::Time::time() - start) / duration;
    // Frame time is a sum of frame steps; its rounding must not cost the move an extra frame.
    if (t > 1 - 1e-9) t = 1;
    apply(static_cast<float>(std::clamp(t, 0.0, 1.0)));
    if (t >= 1) co_return;
    co_await engine::EndOfFrame();
  }
}

engine::Routine FlowerTreeButton::Breathe() {
  const engine::Vec3 rest = gameObject()->transform.scale;
  const engine::Vec3 full = rest * BreathScale;
  auto scaleMove = [this](engine::Vec3 from, engine::Vec3 to, double duration) {
    return Move(duration, [this, from, to](float t) { gameObject()->transform.scale = from + (to - from) * t; });
  };
  while (true) {
    StartRoutine(scaleMove(rest, full, BreathGrow));
    co_await engine::WaitSeconds(BreathHold);
    StartRoutine(scaleMove(full, rest, BreathShrink));
    co_await engine::WaitSeconds(BreathRest);
  }
}

void FlowerTreeButton::StartColorMove(float from, float to) {
  if (petals.empty() || !petals.front()) return;
  // Read once when the move starts: every petal takes the first one's red, green and alpha.
  const engine::Color first = petals.front()->color;
  StartRoutine(Move(ColorMove, [this, first, from, to](float t) {
    const engine::Color color{first.r, first.g, from + (to - from) * t, first.a};
    for (auto* petal : petals) {
      if (petal) petal->color = color;
    }
  }));
}

engine::Routine FlowerTreeButton::ShiftPetalColor() {
  while (true) {
    StartColorMove(BlueFrom, BlueTo);
    co_await engine::WaitSeconds(ColorHold);
    StartColorMove(BlueTo, BlueFrom);
    co_await engine::WaitSeconds(ColorHold);
  }
}

}  // namespace app
