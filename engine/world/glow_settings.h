#pragma once

#include "engine/core/component.h"

namespace engine {

// The screen-space glow of the world layer: its pixels brighter than the
// threshold are blurred and added back, before the screens are drawn over it
// (so texts and buttons stay crisp). On while the component is enabled and its
// object active; the first such one in the loaded scenes applies.
class GlowSettings : public Component {
 public:
  // Brightness (the largest colour channel, 0..1) above which a pixel glows.
  float threshold = 0.757f;
  // How strongly the blurred light is added.
  float intensity = 0.91f;
  // Spread of the blur: 1 is about 4% of the screen height per pass.
  float blurSize = 0.99f;
  int blurIterations = 2;
};

}  // namespace engine
