#include "platform/native_player.h"

#include "platform/simulated_android_player.h"
#include "platform/simulated_ios_player.h"
#include "platform/simulated_native_player.h"

namespace platform {
namespace {
RuntimePlatform currentPlatform = RuntimePlatform::Other;
}

RuntimePlatform CurrentPlatform() { return currentPlatform; }

void SetCurrentPlatform(RuntimePlatform platform) { currentPlatform = platform; }

// One simulated player behind both shapes; reaching it puts it in the frame
// loop, so it hears the pause that sends the application to the background.
AndroidPlayer& Android() {
  static SimulatedAndroidPlayer android(SimulatedNativePlayer::Shared());
  SimulatedNativePlayer::Shared().EnsureHost();
  return android;
}

IosPlayer& Ios() {
  static SimulatedIosPlayer ios(SimulatedNativePlayer::Shared());
  SimulatedNativePlayer::Shared().EnsureHost();
  return ios;
}

}  // namespace platform
