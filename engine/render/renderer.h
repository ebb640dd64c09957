#pragma once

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
};

}  // namespace engine
