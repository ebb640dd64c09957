#pragma once

#include <string>

struct SDL_Window;

namespace testsupport {

// Types the text (letters and digits) on the keyboard of the display that the
// window is on, key by key as the X server hands presses to the window; false
// when the window is not on an X display.
bool TypeOnDisplay(SDL_Window* window, const std::string& text);

}  // namespace testsupport
