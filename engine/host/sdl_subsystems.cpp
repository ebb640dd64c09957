/*
 * Gives every caller the same mutex, built on first call.
 */
#include "engine/host/sdl_subsystems.h"

namespace engine {

std::mutex& SdlSubsystemsLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace engine
