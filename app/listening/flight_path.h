#pragma once

#include <vector>

#include "engine/core/geometry.h"

namespace app {

// The curves the marker and the player fly along: cubic Bézier curves in the
// plane of the points, sampled into the positions of one move.
class FlightPath {
 public:
  static engine::Vec3 CalculateMovementPosition(float t, engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2,
                                                engine::Vec3 p3);
  // interCount positions after p0, the last one p3.
  static std::vector<engine::Vec3> CurvePositions(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3,
                                                  int interCount);
};

}  // namespace app
