#include "platform/screen_awake.h"

#include <SDL.h>

namespace platform {

namespace {

bool desktopControl = false;
bool keptAwake = false;
int changes = 0;

void Set(bool awake) {
  if (awake == keptAwake) return;
  keptAwake = awake;
  ++changes;
}

}  // namespace

void ScreenAwake::SetDesktopControl(bool enabled) {
  desktopControl = enabled;
  Apply();
}

void ScreenAwake::KeepAwake() {
  Set(true);
  Apply();
}

void ScreenAwake::RestoreSleep() {
  Set(false);
  Apply();
}

bool ScreenAwake::IsKeptAwake() { return keptAwake; }

int ScreenAwake::Changes() { return changes; }

void ScreenAwake::Reset() {
  keptAwake = false;
  changes = 0;
  Apply();
}

// SDL holds the screen saver off from the moment its video starts, so the
// window applies the state even when it has not changed.
void ScreenAwake::Apply() {
  if (!desktopControl || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (keptAwake) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

}  // namespace platform
