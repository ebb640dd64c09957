#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/geometry.h"

namespace engine {

// A round area of the x-y plane that 2D ray casts can hit, centred on its
// object; the radius grows with the object's larger scale.
class CircleCollider2D : public Component {
 public:
  float radius = 0.5f;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics2D;
  std::size_t slot = 0;
};

struct RaycastHit2D {
  CircleCollider2D* collider = nullptr;
  Vec2 point;
  float distance = 0;
  explicit operator bool() const { return collider != nullptr; }
};

// Ray casts against the enabled colliders of active objects.
class Physics2D {
 public:
  // The first collider along the ray. A zero direction tests the origin
  // alone: of the colliders holding it, the one whose centre is nearest.
  static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = std::numeric_limits<float>::infinity());

 private:
  friend class CircleCollider2D;
  static std::vector<CircleCollider2D*>& Colliders();
};

}  // namespace engine
