#pragma once

#include "engine/core/geometry.h"
#include "engine/render/bitmap.h"

namespace engine {

// Soft round dots written straight into a frame's pixels: full strength at
// the centre, fading smoothly to nothing at the radius. Particles, trails and
// glowing sprites are hundreds of these a frame, far cheaper so than as
// gradient fills.
class DotPainter {
 public:
  // centre and radius in pixels; additive adds the light, otherwise it covers.
  static void Paint(Bitmap& frame, Vec2 centre, float radius, Color color, bool additive);
  // The same, touching only the pixels inside clip (whole pixels): each pixel
  // comes out exactly as in an unclipped painting.
  static void Paint(Bitmap& frame, Vec2 centre, float radius, Color color, bool additive, const Rect& clip);
  // The pixels a dot may touch, with a pixel of margin.
  static Rect Bounds(Vec2 centre, float radius);
};

}  // namespace engine
