#include "platform/haptics.h"

#include "platform/native_player.h"

namespace platform {
namespace {

int taps = 0;

}  // namespace

void Haptics::LightTap() {
  if (CurrentPlatform() != RuntimePlatform::Other) ++taps;
}

int Haptics::Taps() { return taps; }

void Haptics::Reset() { taps = 0; }

}  // namespace platform
