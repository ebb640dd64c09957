#pragma once

#include <string>

namespace engine {

// A random (version 4) GUID in its 36-character form, lower-case hex.
std::string NewGuid();

}  // namespace engine
