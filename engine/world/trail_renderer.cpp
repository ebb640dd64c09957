#include "engine/world/trail_renderer.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/world/world_space.h"

namespace engine {

void TrailRenderer::Clear() {
  points_.clear();
  head_ = WorldSpace::PositionOf(*gameObject());
}

void TrailRenderer::OnEnable() { Clear(); }

void TrailRenderer::LateUpdate() {
  const double now = Time::time();
  while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
  head_ = WorldSpace::PositionOf(*gameObject());
  if (!emitting) return;
  if (!points_.empty()) {
    const Vec3 d = head_ - points_.back().position;
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < minVertexDistance) return;
  }
  points_.push_back({head_, now});
}

}  // namespace engine
