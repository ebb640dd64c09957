#include "engine/host/letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::Fit(Vec2 logical, Vec2 windowSize, Vec2 drawableSize) {
  Letterbox box;
  const float pw = std::max(1.0f, std::floor(drawableSize.x));
  const float ph = std::max(1.0f, std::floor(drawableSize.y));
  box.pixelsPerPoint = {windowSize.x > 0 ? pw / windowSize.x : 1, windowSize.y > 0 ? ph / windowSize.y : 1};
  const float aspect = logical.y > 0 ? logical.x / logical.y : 1;
  // The side that binds is filled exactly, the other rounded; within a pixel or so of the shape the whole
  // drawable is the screen (the canvas absorbs that much), so no hairline bars appear.
  if (pw / ph > aspect) {
    box.height = int(ph);
    box.width = std::clamp(int(std::lround(ph * aspect)), 1, int(pw));
    if (int(pw) - box.width <= 2) box.width = int(pw);
  } else {
    box.width = int(pw);
    box.height = std::clamp(int(std::lround(pw / aspect)), 1, int(ph));
    if (int(ph) - box.height <= 2) box.height = int(ph);
  }
  box.x = (int(pw) - box.width) / 2;
  box.y = (int(ph) - box.height) / 2;
  return box;
}

Vec2 Letterbox::ToScreen(Vec2 window) const {
  return {window.x * pixelsPerPoint.x - float(x), window.y * pixelsPerPoint.y - float(y)};
}

bool Letterbox::OnScreen(Vec2 screen) const {
  return screen.x >= 0 && screen.y >= 0 && screen.x < float(width) && screen.y < float(height);
}

}  // namespace engine
