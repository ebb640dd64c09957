#pragma once

#include <vector>

#include "engine/core/geometry.h"

namespace engine {

// Colours along 0..1, blended linearly between keys.
struct Gradient {
  struct Key {
    float time = 0;
    Color color;
  };
  // Sorted by time; none means white.
  std::vector<Key> keys;

  static Gradient Between(Color start, Color end) { return {{{0, start}, {1, end}}}; }
  Color Evaluate(float t) const;
};

}  // namespace engine
