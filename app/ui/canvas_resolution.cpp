/*
 * Picks the canvas's reference resolution from the screen's physical size and its aspect, and
 * applies it once at Start.
 */
#include "app/ui/canvas_resolution.h"

#include <cmath>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/screen.h"

namespace app {

engine::Vec2 CanvasResolution::Choose(int width, int height, float dpi) const {
  engine::Vec2 resolution = defaultResolution;
  // Without a known dpi the physical size cannot be worked out, so only the aspect decides.
  if (dpi > 0) {
    const double diagonal = std::hypot(width / static_cast<double>(dpi), height / static_cast<double>(dpi));
    // This choice lasts only for aspects of 0.58 and above, such as 3:4 at 0.75.
    if (diagonal > TabletDiagonalInches) resolution = tabletResolution;
  }
  const double aspect = height > 0 ? static_cast<double>(width) / height : 0;
  // The later rule wins: only aspects in [0.53, 0.58) get the wider canvas.
  if (aspect < 0.58) resolution = hdResolution;
  // 1080 by 1920 is 0.5625 and keeps hdResolution; 1080 by 2340 is about 0.46 and returns to the
  // default.
  if (aspect < 0.53) resolution = defaultResolution;
  return resolution;
}

void CanvasResolution::Start() {
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  std::ostringstream line;
  line << "Camera aspect " << (height > 0 ? static_cast<double>(width) / height : 0);
  engine::Log::Info(line.str());
  const engine::Vec2 resolution = Choose(width, height, engine::Screen::dpi());
  if (splashCanvas) splashCanvas->referenceResolution = resolution;
}

}  // namespace app
