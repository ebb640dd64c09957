#include "engine/render/dot_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/packed_pixel.h"

namespace engine {

void DotPainter::Paint(Bitmap& frame, Vec2 centre, float radius, Color color, bool additive) {
  Paint(frame, centre, radius, color, additive, {0, 0, float(frame.width), float(frame.height)});
}

Rect DotPainter::Bounds(Vec2 centre, float radius) {
  const float r = std::max(radius, 0.75f) + 1;
  return {std::floor(centre.x - r), std::floor(centre.y - r), std::ceil(2 * r) + 1, std::ceil(2 * r) + 1};
}

void DotPainter::Paint(Bitmap& frame, Vec2 centre, float radius, Color color, bool additive, const Rect& clip) {
  if (radius <= 0 || color.a <= 0) return;
  const int clipX0 = std::max(0, int(clip.x)), clipY0 = std::max(0, int(clip.y));
  const int clipX1 = std::min(frame.width, int(clip.x + clip.width)) - 1;
  const int clipY1 = std::min(frame.height, int(clip.y + clip.height)) - 1;
  // A dot smaller than a pixel keeps its light by growing fainter instead of vanishing.
  const float drawRadius = std::max(radius, 0.75f);
  const float strength =
      std::clamp(color.a, 0.0f, 1.0f) * std::min(1.0f, (radius * radius) / (drawRadius * drawRadius));
  auto channel = [strength](float c) { return std::uint32_t(std::clamp(c, 0.0f, 1.0f) * strength * 255.0f + 0.5f); };
  const std::uint32_t r = channel(color.r), g = channel(color.g), b = channel(color.b);
  // Added light makes a pixel as opaque as its brightest channel; a covering dot by its own alpha.
  const std::uint32_t a = additive ? std::max({r, g, b}) : std::uint32_t(strength * 255.0f + 0.5f);
  const std::uint32_t source = (a << 24) | (r << 16) | (g << 8) | b;

  const int y0 = std::max(clipY0, int(std::floor(centre.y - drawRadius)));
  const int y1 = std::min(clipY1, int(std::ceil(centre.y + drawRadius)));
  const float inverse = 1.0f / (drawRadius * drawRadius);
  for (int y = y0; y <= y1; ++y) {
    const float dy = float(y) + 0.5f - centre.y;
    const float reach2 = drawRadius * drawRadius - dy * dy;
    if (reach2 <= 0) continue;
    // Only the pixels whose centres lie inside the circle on this row.
    const float reach = std::sqrt(reach2);
    const int x0 = std::max(clipX0, int(std::ceil(centre.x - reach - 0.5f)));
    const int x1 = std::min(clipX1, int(std::floor(centre.x + reach - 0.5f)));
    const float dy2 = dy * dy * inverse;
    std::uint32_t* row = frame.pixels.data() + std::size_t(y) * frame.width;
    for (int x = x0; x <= x1; ++x) {
      const float dx = float(x) + 0.5f - centre.x;
      const float f = std::max(0.0f, 1 - (dx * dx * inverse + dy2));
      // Full strength at the centre fading smoothly to nothing at the edge.
      const std::uint32_t light = PackedPixel::Scale(source, std::uint32_t(f * f * 256.0f + 0.5f));
      row[x] = additive ? PackedPixel::AddSaturated(row[x], light) : PackedPixel::Over(light, row[x]);
    }
  }
}

}  // namespace engine
