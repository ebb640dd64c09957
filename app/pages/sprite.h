#pragma once

#include <string>

#include "engine/core/geometry.h"

namespace app {

// A picture ready to be shown: the file an image draws from, checked to
// decode, with the size it decoded to. It spans the whole picture, pivoted at
// its centre, at 100 pixels per unit.
struct Sprite {
  static constexpr float PixelsPerUnit = 100;

  std::string source;
  int width = 0;
  int height = 0;
  engine::Vec2 pivot{0.5f, 0.5f};

  float Aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1; }
};

}  // namespace app
