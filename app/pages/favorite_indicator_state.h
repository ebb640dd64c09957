#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {

// An icon beside a favourites counter: plain at zero, lit from one on.
class FavoriteIndicatorState : public engine::Component {
 public:
  // Holds a decimal integer.
  engine::Text* text = nullptr;
  engine::Image* image = nullptr;
  // The pictures for none and for one or more.
  std::string iconSprite;
  std::string iconActiveSprite;

 protected:
  void FixedUpdate() override;
};

}  // namespace app
