#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"

namespace app {

// The flower emblem: turns every frame, breathes (grows and shrinks) and
// shifts the colour of its petals between lilac and rose, from its first
// frame on; deactivated it stops, enabled again it starts afresh.
class FlowerTreeButton : public engine::Component {
 public:
  // The fraction of the way to two degrees further on taken each frame: 0.8 degrees a frame.
  static constexpr float TurnStep = 2;
  static constexpr float TurnFraction = 0.4f;
  static constexpr float BreathScale = 1.3f;
  static constexpr float BlueFrom = 1;
  static constexpr float BlueTo = 0.75f;

  std::vector<engine::Image*> petals;

  // An emblem of petals round a golden core, filling rect, under parent.
  static FlowerTreeButton* Create(engine::GameObject* parent, engine::RectTransform rect);

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  void StartRoutines();
  engine::Routine Breathe();
  engine::Routine ShiftPetalColor();
  // Runs once a frame after the frame is drawn, from t = 0 to the frame in which t reaches 1.
  static engine::Routine Move(double duration, std::function<void(float)> apply);
  void StartColorMove(float from, float to);

  engine::RoutineRef breathing;
  engine::RoutineRef coloring;
  bool started = false;
};

}  // namespace app
