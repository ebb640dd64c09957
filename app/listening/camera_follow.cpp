#include "app/listening/camera_follow.h"

#include <cmath>

#include "app/listening/leave_game.h"
#include "engine/core/clock.h"
#include "engine/world/smooth_damp.h"

namespace app {

bool CameraFollow::AtRest() const {
  const engine::Vec3 goal = target && LeaveGame::isSceneGame ? target->transform.position : destination;
  const engine::Vec3& at = gameObject()->transform.position;
  return velocity == engine::Vec2{} && at.x == goal.x && at.y == goal.y;
}

void CameraFollow::LateUpdate() {
  engine::Transform& t = gameObject()->transform;
  const bool follow = target && LeaveGame::isSceneGame;
  const engine::Vec3 goal = follow ? target->transform.position : destination;
  engine::Vec2 next = engine::SmoothDamp({t.position.x, t.position.y}, {goal.x, goal.y}, velocity, smoothTime,
                                         static_cast<float>(engine::Time::deltaTime()));
  // Within a hundredth of a pixel the spring has arrived: resting exactly on the goal keeps the drawn world
  // still, instead of creeping on by fractions too small to see, each of which redraws the whole glowing field.
  const engine::Vec2 left{goal.x - next.x, goal.y - next.y};
  if (std::hypot(left.x, left.y) < SettleDistance && std::hypot(velocity.x, velocity.y) < SettleSpeed) {
    next = {goal.x, goal.y};
    velocity = {};
  }
  t.position = {next.x, next.y, t.position.z};
  for (engine::GameObject* o : carried) {
    if (o) o->transform.position = {next.x, next.y, o->transform.position.z};
  }
}

}  // namespace app
