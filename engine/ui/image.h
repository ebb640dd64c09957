#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/geometry.h"

namespace engine {

// How much of an image is drawn, for bars and rings.
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A picture or a plain coloured shape filling its rectangle.
class Image : public Component {
 public:
  // A picture file (PNG, JPEG) decoded by the renderer; empty draws a plain shape.
  std::string source;
  Color color{1, 1, 1, 1};
  // Rounded corners of a plain shape, in canvas units.
  float cornerRadius = 0;
  // A plain shape drawn as its outline this wide, in canvas units, hollow
  // inside (a ring, with the corners of a disc); 0 fills it.
  float outlineWidth = 0;
  // Partial drawing: with `filled`, only fillAmount (0..1) of the image is drawn.
  bool filled = false;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  // Whether pointer presses stop at this element.
  bool raycastTarget = true;
  // Keep the picture's proportions inside the rectangle.
  bool preserveAspect = false;
};

}  // namespace engine
