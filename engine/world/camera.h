#pragma once

#include "engine/core/component.h"
#include "engine/core/geometry.h"

namespace engine {

// An orthographic camera looking down the z axis at the world objects; its
// object's world position is the centre of the view.
class Camera : public Component {
 public:
  // Half the height of the view, in world units.
  float orthographicSize = 5;
  Color backgroundColor{0, 0, 0, 1};

  // The first active, enabled camera of the loaded scenes (the active scene first).
  static Camera* Main();

  Vec3 Position() const;
  // Screen pixels per world unit.
  float PixelsPerUnit() const;
  // Screen pixels, origin at the top left and y downwards, as pointers report them.
  Vec2 WorldToScreenPoint(Vec3 world) const;
  // The world point under a screen pixel, on the plane z = 0.
  Vec3 ScreenToWorldPoint(Vec2 screen) const;
};

}  // namespace engine
