/*
 * Records the timed positions an object passes through, oldest at the front, so expired points
 * leave at one end and new ones join at the other.
 */
#include "engine/world/trail_renderer.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/world/world_space.h"

namespace engine {

void TrailRenderer::Clear() {
  points.clear();
  head = WorldSpace::PositionOf(*gameObject());
}

void TrailRenderer::OnEnable() { Clear(); }

bool TrailRenderer::AtRest() const {
  if (points.empty()) return !emitting;
  return emitting && points.size() == 1 && points.back().position == head &&
         WorldSpace::PositionOf(*gameObject()) == head;
}

void TrailRenderer::LateUpdate() {
  const double now = Time::time();
  while (!points.empty() && now - points.front().time > time) points.pop_front();
  head = WorldSpace::PositionOf(*gameObject());
  if (!emitting) return;
  // With no points left the distance test is skipped, so an emitting trail has at least one point
  // after each update.
  if (!points.empty()) {
    const Vec3 d = head - points.back().position;
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < minVertexDistance) return;
  }
  points.push_back({head, now});
}

}  // namespace engine
