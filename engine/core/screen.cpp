/*
 * Holds the display's size, density and safe area in variables shared by the whole program, with
 * defaults until Set replaces them.
 */
#include "engine/core/screen.h"

#include <optional>

namespace engine {
namespace {
int screenWidth = 460;
int screenHeight = 959;
float screenDpi = 160;
std::optional<Rect> safe;
}  // namespace

int Screen::targetFrameRate = 60;

int Screen::width() { return screenWidth; }
int Screen::height() { return screenHeight; }
float Screen::dpi() { return screenDpi; }

// Until an area is set, this follows the current size: 0, 0, 460, 959 by default.
Rect Screen::safeArea() {
  return safe.value_or(Rect{0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)});
}

void Screen::Set(int width, int height, float dpi) {
  screenWidth = width;
  screenHeight = height;
  screenDpi = dpi;
}

void Screen::SetSafeArea(Rect area) { safe = area; }

}  // namespace engine
