/*
 * Composes an object's transform with those of its ancestors, recursing up to the root and
 * applying each parent's scale, then rotation, then position on the way back.
 */
#include "engine/world/world_space.h"

#include <cmath>
#include <numbers>

namespace engine {

Vec3 WorldSpace::TransformPoint(const WorldPose& pose, Vec3 local) {
  const float radians = pose.rotation * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const float x = local.x * pose.scale.x;
  const float y = local.y * pose.scale.y;
  // Only x and y are scaled and turned: at 90 degrees and scale 2, a local (1, 0) lands at (0, 2)
  // from the position.
  return {pose.position.x + x * c - y * s, pose.position.y + x * s + y * c, pose.position.z + local.z};
}

WorldPose WorldSpace::PoseOf(const GameObject& object) {
  const Transform& t = object.transform;
  if (!object.Parent()) return {t.position, t.rotation.z, {t.scale.x, t.scale.y}};
  const WorldPose parent = PoseOf(*object.Parent());
  return {TransformPoint(parent, t.position),
          parent.rotation + t.rotation.z,
          {parent.scale.x * t.scale.x, parent.scale.y * t.scale.y}};
}

}  // namespace engine
