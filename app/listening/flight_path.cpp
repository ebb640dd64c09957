/*
 * Evaluates cubic Bézier curves in x and y and samples them at even steps of t.
 */
#include "app/listening/flight_path.h"

namespace app {

engine::Vec3 FlightPath::CalculateMovementPosition(float t, engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2,
                                                   engine::Vec3 p3) {
  // The four weights sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
  const float u = 1 - t;
  const float a = u * u * u;
  const float b = 3 * u * u * t;
  const float c = 3 * u * t * t;
  const float d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y, 0};
}

std::vector<engine::Vec3> FlightPath::CurvePositions(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3,
                                                     int interCount) {
  std::vector<engine::Vec3> positions;
  if (interCount <= 0) return positions;
  positions.reserve(interCount);
  // Starting at 1 leaves p0 out: four positions take t = 0.25, 0.5, 0.75 and 1.
  for (int i = 1; i <= interCount; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(interCount);
    positions.push_back(CalculateMovementPosition(t, p0, p1, p2, p3));
  }
  return positions;
}

}  // namespace app
