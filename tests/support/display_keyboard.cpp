// Apart from the tests that use it: Xlib's names (None, Status, Bool) clash with ours.
#include "support/display_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace testsupport {

bool TypeOnDisplay(SDL_Window* window, const std::string& text) {
  SDL_SysWMinfo info;
  // SDL checks this version to know the layout of the structure, so it must be filled in before
  // the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window target = info.info.x11.window;
  for (const char c : text) {
    // Letters and digits are their own keysym names. Other characters have longer names, such as
    // "space", so the text should hold only letters and digits.
    const char name[2] = {c, '\0'};
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
    for (const int type : {KeyPress, KeyRelease}) {
      XEvent event{};
      event.xkey.type = type;
      event.xkey.display = display;
      event.xkey.window = target;
      event.xkey.root = DefaultRootWindow(display);
      event.xkey.time = CurrentTime;
      event.xkey.same_screen = True;
      event.xkey.keycode = code;
      XSendEvent(display, target, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
  }
  // Sends what is buffered and waits until the X server has processed it, before the connection
  // closes.
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

}  // namespace testsupport
