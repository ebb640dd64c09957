#pragma once

#include <string>
#include <vector>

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

  // A text a screen will show later (the controls of a screen yet to open),
  // unwrapped, in canvas units.
  struct Expected {
    std::string text;
    float fontSize = 24;
    TextAlignment alignment = TextAlignment::Center;
  };
  // Announces an unwrapped text to the renderer, which lays it out ahead in
  // quiet frames: the frame that first shows it then does not pay for finding
  // fonts for its symbols, which costs milliseconds a text.
  static void Expect(const Text& text) {
    if (text.wrap || text.text.empty()) return;
    for (const auto& e : expected) {
      if (e.text == text.text && e.fontSize == text.fontSize && e.alignment == text.alignment) return;
    }
    expected.push_back({text.text, text.fontSize, text.alignment});
  }
  static const std::vector<Expected>& ExpectedTexts() { return expected; }

 private:
  static inline std::vector<Expected> expected;
};

}  // namespace engine
