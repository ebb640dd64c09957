/*
 * Finds the pair of neighbouring keys around t and blends their four channels; outside the keys
 * the nearest end colour holds.
 */
#include "engine/world/gradient.h"

namespace engine {

Color Gradient::Evaluate(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().color;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    // The first key not before t ends the segment: t = 0.25 between keys at 0 and 0.5 gives k =
    // 0.5.
    if (t > b.time) continue;
    const float span = b.time - a.time;
    const float k = span > 0 ? (t - a.time) / span : 1.0f;
    return {a.color.r + (b.color.r - a.color.r) * k, a.color.g + (b.color.g - a.color.g) * k,
            a.color.b + (b.color.b - a.color.b) * k, a.color.a + (b.color.a - a.color.a) * k};
  }
  return keys.back().color;
}

}  // namespace engine
