/*
 * Casts rays against the circle colliders that are currently enabled. Colliders enter and leave
 * one shared list as they are enabled and disabled, and a cast walks that whole list, turning each
 * into a world-space circle and keeping the nearest hit. Circles are worked out afresh for each
 * cast, so moved objects need no notice.
 */
#include "engine/world/physics_2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/world/world_space.h"

namespace engine {
namespace {

// A parent's pose with its rotation's sine and cosine, so siblings (a field
// of points under one node) cost a few multiplications each.
struct ParentFrame {
  const GameObject* parent = nullptr;
  WorldPose pose;
  float c = 1;
  float s = 0;

  // Recomputes only when the parent changes, so the saving depends on siblings being adjacent in
  // the list. The frame must not outlive a cast, as a parent that moved would go unnoticed.
  void Use(const GameObject* p) {
    if (p == parent) return;
    parent = p;
    pose = WorldSpace::PoseOf(*p);
    const float radians = pose.rotation * std::numbers::pi_v<float> / 180.0f;
    c = std::cos(radians);
    s = std::sin(radians);
  }
};

struct Circle {
  Vec2 centre;
  float radius = 0;
};

// The larger axis scale sets the radius, so an unevenly scaled collider stays a circle. An
// object's own rotation is ignored, since it cannot change a circle about its centre.
Circle WorldCircle(const CircleCollider2D& collider, ParentFrame& frame) {
  const GameObject& o = *collider.gameObject();
  const Transform& t = o.transform;
  if (!o.Parent()) {
    const float scale = std::max(std::abs(t.scale.x), std::abs(t.scale.y));
    return {{t.position.x, t.position.y}, collider.radius * scale};
  }
  frame.Use(o.Parent());
  // Scale, then rotate, then translate: a child at (1, 0) under a parent at (10, 0) with scale 2
  // and rotation 90 lands at (10, 2).
  const float x = t.position.x * frame.pose.scale.x;
  const float y = t.position.y * frame.pose.scale.y;
  const float scale = std::max(std::abs(frame.pose.scale.x * t.scale.x), std::abs(frame.pose.scale.y * t.scale.y));
  return {{frame.pose.position.x + x * frame.c - y * frame.s, frame.pose.position.y + x * frame.s + y * frame.c},
          collider.radius * scale};
}

// Distance along a unit direction at which the ray enters the circle; negative when it misses.
float EntryDistance(Vec2 origin, Vec2 unit, const Circle& circle) {
  const Vec2 toCentre = circle.centre - origin;
  const float r2 = circle.radius * circle.radius;
  const float inside = toCentre.x * toCentre.x + toCentre.y * toCentre.y;
  if (inside <= r2) return 0;
  const float along = toCentre.x * unit.x + toCentre.y * unit.y;
  if (along < 0) return -1;
  // Squared distance from the centre to the ray's line, by Pythagoras, which needs a unit
  // direction. From (0, 0) along x, a circle at (5, 3) of radius 5 gives along 5, off2 9 and entry
  // at 5 - 4 = 1.
  const float off2 = inside - along * along;
  if (off2 > r2) return -1;
  return along - std::sqrt(r2 - off2);
}

}  // namespace

void CircleCollider2D::OnEnable() {
  auto& all = Physics2D::Colliders();
  slot = all.size();
  all.push_back(this);
}

void CircleCollider2D::OnDisable() {
  auto& all = Physics2D::Colliders();
  if (slot >= all.size() || all[slot] != this) return;
  // The last collider fills the gap, so removal takes constant time but changes the list's order.
  // Its slot must follow it, or its own removal would fail the check above.
  all[slot] = all.back();
  all[slot]->slot = slot;
  all.pop_back();
}

std::vector<CircleCollider2D*>& Physics2D::Colliders() {
  static std::vector<CircleCollider2D*> colliders;
  return colliders;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance) {
  ParentFrame frame;
  RaycastHit2D best;
  const float length = std::hypot(direction.x, direction.y);
  // Without a direction this is a point test: of the circles containing the origin, the one with
  // the nearest centre wins, and distance plays no part.
  if (length <= 0) {
    float nearest = std::numeric_limits<float>::infinity();
    for (CircleCollider2D* collider : Colliders()) {
      if (collider->gameObject()->IsDestroyed()) continue;
      const Circle circle = WorldCircle(*collider, frame);
      const Vec2 d = circle.centre - origin;
      const float d2 = d.x * d.x + d.y * d.y;
      if (d2 <= circle.radius * circle.radius && d2 < nearest) {
        nearest = d2;
        best = {collider, origin, 0};
      }
    }
    return best;
  }
  const Vec2 unit{direction.x / length, direction.y / length};
  float nearest = distance;
  for (CircleCollider2D* collider : Colliders()) {
    if (collider->gameObject()->IsDestroyed()) continue;
    const float at = EntryDistance(origin, unit, WorldCircle(*collider, frame));
    // A hit exactly at the distance limit counts; between equal hits the collider earlier in the
    // list stays.
    if (at < 0 || at > nearest || (best && at == nearest)) continue;
    nearest = at;
    best = {collider, origin + unit * at, at};
  }
  return best;
}

}  // namespace engine
