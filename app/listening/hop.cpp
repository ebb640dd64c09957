/*
 * Works out the points of one curved hop, the turn that goes with it and the handle length for the
 * next.
 */
#include "app/listening/hop.h"

#include <cmath>
#include <numbers>

namespace app {

Hop Hop::Plan(engine::Vec3 from, float rotationDegrees, float l, engine::Vec3 to) {
  constexpr float DegreesPerRadian = 180.0f / std::numbers::pi_v<float>;
  const float angle = rotationDegrees / DegreesPerRadian;
  // Rotation 0 faces +y. A target straight to the right gives atan2(-1, 0), so -90 degrees.
  const engine::Vec3 up{-std::sin(angle), std::cos(angle), 0};
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  // No turn at all when there is nowhere to go.
  const float turn = distance > 1e-5f ? std::atan2(-dx, dy) : 0.0f;
  return {from, from + up * l, (from + to) * 0.5f, to, turn * DegreesPerRadian, distance / 2};
}

}  // namespace app
