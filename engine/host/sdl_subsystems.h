#pragma once

#include <mutex>

namespace engine {

// Held while an SDL subsystem starts or stops: the window opens its video on a
// thread of its own while the first frames may open the audio, and SDL's count
// of started subsystems is not safe to change from two threads at once.
std::mutex& SdlSubsystemsLock();

}  // namespace engine
