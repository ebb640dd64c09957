#pragma once

#include <vector>

#include "engine/core/geometry.h"
#include "engine/render/bitmap.h"

namespace engine {

// Draws the active object trees of every loaded scene into one frame of
// Screen::width() x Screen::height() pixels: the world objects through the
// main camera first, then their glow, then the canvases by sorting order, each
// tree in sibling order. Hosts own one and show or save its frames.
class Renderer {
 public:
  virtual ~Renderer() = default;
  // The frame stays valid until the next call. Pixels no element covers stay
  // transparent unless a camera clears them with its background colour.
  virtual const Bitmap& Render() = 0;
  // The parts of the frame, in whole pixels, that the last Render changed:
  // empty when it drew nothing new, so a host need not show the frame again.
  // Each frame records what every element draws and repaints only where that
  // differs from the frame before.
  virtual const std::vector<Rect>& Damage() const = 0;
  // Off, every frame is drawn whole: the reference the repaints are checked against.
  virtual void SetIncremental(bool incremental) = 0;
};

}  // namespace engine
