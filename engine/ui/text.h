#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/geometry.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

// A text element of the screen.
class Text : public Component {
 public:
  Text() = default;
  explicit Text(std::string text) : text(std::move(text)) {}
  std::string text;
  float fontSize = 24;
  Color color{1, 1, 1, 1};
  TextAlignment alignment = TextAlignment::Center;
  bool wrap = true;
  // Whether pointer presses stop at this element (and bubble up from it).
  bool raycastTarget = true;
};

}  // namespace engine
