#pragma once

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/ui/canvas.h"

namespace app {

// Chooses the canvas reference resolution by the shape and size of the
// display: tablets get more room, narrow phones a wider canvas.
class CanvasResolution : public engine::Component {
 public:
  static constexpr float TabletDiagonalInches = 6.5f;

  engine::Canvas* splashCanvas = nullptr;
  engine::Vec2 defaultResolution{460, 959};
  engine::Vec2 hdResolution{520, 959};
  engine::Vec2 tabletResolution{650, 960};

  // The resolution for a display of that many pixels at that density.
  engine::Vec2 Choose(int width, int height, float dpi) const;

 protected:
  void Start() override;
};

}  // namespace app
