#pragma once

#include <cmath>
#include <limits>

#include "engine/core/geometry.h"

namespace engine {

// Moves current towards target like a critically damped spring that reaches it
// in about smoothTime seconds, without overshooting. velocity carries the
// spring's state from call to call; maxSpeed limits the speed.
inline Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float deltaTime,
                       float maxSpeed = std::numeric_limits<float>::infinity()) {
  smoothTime = std::fmax(0.0001f, smoothTime);
  if (deltaTime <= 0) return current;
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec2 change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  const float changeLength = std::hypot(change.x, change.y);
  if (changeLength > maxChange) change = change * (maxChange / changeLength);
  const Vec2 goal = current - change;
  const Vec2 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vec2 output = goal + (change + temp) * decay;
  // Never past the target: stop on it instead.
  const Vec2 toTarget = target - current;
  const Vec2 past = output - target;
  if (toTarget.x * past.x + toTarget.y * past.y > 0) {
    output = target;
    velocity = (output - target) * (1.0f / deltaTime);
  }
  return output;
}

}  // namespace engine
