#pragma once

#include "engine/ui/image.h"

namespace app {

// Colour helpers for images.
struct ImageExtension {
  // Keeps the image's red, green and blue and sets its alpha.
  static void SetImageColor(engine::Image& image, float alphaValue);
};

}  // namespace app
