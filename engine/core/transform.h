#pragma once

#include "engine/core/geometry.h"

namespace engine {

// Position, rotation in degrees (about x, y and z) and scale, relative to the parent.
struct Transform {
  Vec3 position;
  Vec3 rotation;
  Vec3 scale{1, 1, 1};
};

// The rectangle of a screen element, relative to its parent's rectangle:
// anchors as fractions of the parent, the pivot as a fraction of itself, and
// the offsets of its corners from the anchors, in canvas units.
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offsetMin;
  Vec2 offsetMax;

  // Size in canvas units when the anchors coincide.
  Vec2 SizeDelta() const { return offsetMax - offsetMin; }
  // Position of the pivot relative to the anchors.
  Vec2 AnchoredPosition() const {
    return {offsetMin.x + (offsetMax.x - offsetMin.x) * pivot.x, offsetMin.y + (offsetMax.y - offsetMin.y) * pivot.y};
  }
  void SetSize(Vec2 size) {
    Vec2 p = AnchoredPosition();
    offsetMin = {p.x - size.x * pivot.x, p.y - size.y * pivot.y};
    offsetMax = {offsetMin.x + size.x, offsetMin.y + size.y};
  }
  void SetAnchoredPosition(Vec2 p) {
    Vec2 size = SizeDelta();
    offsetMin = {p.x - size.x * pivot.x, p.y - size.y * pivot.y};
    offsetMax = {offsetMin.x + size.x, offsetMin.y + size.y};
  }
  // Anchored at the given corner fractions and stretched with no margins.
  static RectTransform Stretch() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }
  static RectTransform Centered(Vec2 size, Vec2 position = {}) {
    RectTransform r;
    r.SetSize(size);
    r.SetAnchoredPosition(position);
    return r;
  }
};

}  // namespace engine
