#pragma once

#include <cstddef>
#include <string>

namespace server {

// One injected fault, written as `app|cdn:PATH-PREFIX=status:N|delay:SECONDS|drop:BYTES`.
struct FaultRule {
  enum class Kind { Status, Delay, Drop };

  std::string listener;
  std::string pathPrefix;
  Kind kind = Kind::Status;
  int status = 0;
  double delaySeconds = 0;
  std::size_t dropBytes = 0;

  // Throws std::invalid_argument with a message that names what is wrong.
  static FaultRule Parse(const std::string& text);

  bool Matches(const std::string& listenerName, const std::string& path) const;
  std::string KindName() const;
  // Canonical text; Parse(ToText()) gives the same rule back.
  std::string ToText() const;
};

}  // namespace server
