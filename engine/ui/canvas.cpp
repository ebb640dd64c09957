/*
 * Derives the canvas scale and rectangle from the current screen size.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/screen.h"

namespace engine {

float Canvas::ScaleFactor() const {
  const float w = static_cast<float>(Screen::width()) / referenceResolution.x;
  const float h = static_cast<float>(Screen::height()) / referenceResolution.y;
  const float logW = std::log2(w);
  const float logH = std::log2(h);
  // Blending logarithms weighs ratios evenly: ratios of 2 and 0.5 at a match of 0.5 give logs 1
  // and -1, hence a scale of 1.
  return std::pow(2.0f, logW + (logH - logW) * matchWidthOrHeight);
}

Rect Canvas::CanvasRect() const {
  const float scale = ScaleFactor();
  return {0, 0, static_cast<float>(Screen::width()) / scale, static_cast<float>(Screen::height()) / scale};
}

}  // namespace engine
