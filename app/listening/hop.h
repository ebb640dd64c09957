#pragma once

#include "engine/core/geometry.h"

namespace app {

// One hop of the player from where it stands to a point, on plain values: the
// curve leaves the way the player faced before it turns, so consecutive hops
// join smoothly, and half of this hop's length is the next one's handle.
struct Hop {
  engine::Vec3 p0, p1, p2, p3;
  // The player's rotation about z for the hop: its up axis points at the target.
  float turnDegrees = 0;
  // Half the hop's length on x and y: the handle of the hop after it.
  float l = 0;

  // from and rotationDegrees are the player's; l is the last hop's half length.
  static Hop Plan(engine::Vec3 from, float rotationDegrees, float l, engine::Vec3 to);
};

}  // namespace app
