#include "app/listening/camera_follow.h"

#include "app/listening/leave_game.h"
#include "engine/core/clock.h"
#include "engine/world/smooth_damp.h"

namespace app {

void CameraFollow::LateUpdate() {
  engine::Transform& t = gameObject()->transform;
  const bool follow = target && LeaveGame::isSceneGame;
  const engine::Vec3 goal = follow ? target->transform.position : destination;
  const engine::Vec2 next = engine::SmoothDamp({t.position.x, t.position.y}, {goal.x, goal.y}, velocity_, smoothTime,
                                               static_cast<float>(engine::Time::deltaTime()));
  t.position = {next.x, next.y, t.position.z};
  for (engine::GameObject* o : carried) {
    if (o) o->transform.position = {next.x, next.y, o->transform.position.z};
  }
}

}  // namespace app
