#pragma once

#include <deque>

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/world/gradient.h"

namespace engine {

// A fading ribbon behind a moving object: the positions its object passed
// through in the last `time` seconds, narrowing from startWidth at the object
// to endWidth at the tail and coloured along colorGradient (0 at the object).
class TrailRenderer : public Component {
 public:
  struct Point {
    Vec3 position;
    double time = 0;
  };

  float time = 0.5f;
  float startWidth = 0.2f;
  float endWidth = 0;
  Gradient colorGradient = Gradient::Between({1, 1, 1, 1}, {1, 1, 1, 0});
  // A new point is laid once the object has moved this far from the last one.
  float minVertexDistance = 0.05f;
  bool emitting = true;
  bool additive = false;

  // Forgets every point, so a jump does not draw a streak across the screen.
  void Clear();
  // Oldest first; the head (the object's position) follows them.
  const std::deque<Point>& Points() const { return points; }
  Vec3 Head() const { return head; }

 protected:
  void OnEnable() override;
  void LateUpdate() override;
  // No point to age out or to add: at most one, lying at the head.
  bool AtRest() const override;

 private:
  std::deque<Point> points;
  Vec3 head;
};

}  // namespace engine
