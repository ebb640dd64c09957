#pragma once

#include "engine/core/game_object.h"
#include "engine/core/geometry.h"

namespace engine {

// Where a world object is once its parents' transforms are applied: position,
// rotation about z in degrees and scale in the x-y plane.
struct WorldPose {
  Vec3 position;
  float rotation = 0;
  Vec2 scale{1, 1};
};

// The composition of transforms for objects outside any canvas.
class WorldSpace {
 public:
  static WorldPose PoseOf(const GameObject& object);
  static Vec3 PositionOf(const GameObject& object) { return PoseOf(object).position; }
  // A point given in the object's own space, in world space.
  static Vec3 TransformPoint(const WorldPose& pose, Vec3 local);
};

}  // namespace engine
