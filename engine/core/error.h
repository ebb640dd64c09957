#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// The one error type that failed operations throw; it carries a message.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
