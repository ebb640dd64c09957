#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

// One pointer event of a frame, in screen pixels (origin top left, y down).
struct PointerSample {
  enum class Phase { Down, Move, Up };
  Phase phase = Phase::Down;
  Vec2 position;
};

// One turn of the mouse wheel or a touchpad's two-finger movement, at the
// pointer (screen pixels), in wheel notches: positive y towards the top of
// the content (the wheel turned away from the user), positive x to the right;
// a touchpad gives fractions.
struct ScrollSample {
  Vec2 position;
  Vec2 delta;
};

// One edit of the focused text field, in the order typed.
struct TextEdit {
  enum class Kind { Insert, Backspace, Enter };
  Kind kind = Kind::Insert;
  std::string text;
};

// Input state of the current frame, fed by the host (window or driver)
// before the frame runs and cleared after it. Pointer, scroll and text events
// are kept in order, so a press and release within one frame still click.
class Input {
 public:
  // The back key (Escape on the desktop) was released during this frame.
  static bool BackKeyUp();
  static void PressBack();

  // The one pointer: a touch, or the mouse acting as one.
  static void PointerDown(Vec2 screenPixels);
  static void PointerMove(Vec2 screenPixels);
  static void PointerUp(Vec2 screenPixels);
  static const std::vector<PointerSample>& PointerSamples();

  static void Scroll(Vec2 screenPixels, Vec2 notches);
  static const std::vector<ScrollSample>& ScrollSamples();

  // Typed text in UTF-8 (SDL text input), and the editing keys.
  static void TextEntered(std::string utf8);
  static void KeyBackspace();
  static void KeyEnter();
  static const std::vector<TextEdit>& TextEdits();

  // A text field has the focus: the host starts the system's text input
  // (on-screen keyboard, input method) while this holds.
  static bool WantsTextInput();
  static void SetWantsTextInput(bool wanted);

  static void EndFrame();
};

}  // namespace engine
