/*
 * Turns the text of a fault rule into a checked FaultRule and back, and tells whether a rule
 * applies to a request. Parse cuts the text at its first colon, its last equals sign and the first
 * colon of the action, and checks the pieces as it goes, so a rule it returns is complete and in
 * range. The first failure throws and quotes the trimmed text. Only the value of the rule's own
 * kind is filled in; the other two keep their defaults.
 */
#include "fault_rule.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace server {

namespace {

constexpr double MaxDelaySeconds = 3600;

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

[[noreturn]] void Fail(const std::string& text, const std::string& why) {
  throw std::invalid_argument("bad fault rule '" + text + "': " + why);
}

// Succeeds only if the number uses up the whole text: 12x stops at the x and fails. Number is int,
// double or std::size_t here, and the unsigned one takes no minus sign.
template <typename Number>
bool ParseWhole(const std::string& digits, Number& value) {
  if (digits.empty()) {
    return false;
  }
  const char* end = digits.data() + digits.size();
  const auto result = std::from_chars(digits.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

FaultRule FaultRule::Parse(const std::string& rawText) {
  const std::string text = Trim(rawText);
  if (text.find_first_of(" \t\r\n") != std::string::npos) {
    Fail(text, "spaces are not allowed inside a rule");
  }

  const auto colon = text.find(':');
  if (colon == std::string::npos) {
    Fail(text, "expected LISTENER:PATH-PREFIX=KIND:VALUE");
  }
  FaultRule rule;
  rule.listener = text.substr(0, colon);
  if (rule.listener != "app" && rule.listener != "cdn") {
    Fail(text, "listener must be 'app' or 'cdn'");
  }

  // The action part never holds '=', so the last one splits it off even from a prefix that has one.
  const auto equals = text.rfind('=');
  if (equals == std::string::npos || equals < colon) {
    Fail(text, "missing '=' between path prefix and action");
  }
  // In cdn:/a=b=drop:10 the colon is at 3 and the last equals sign at 8, so 4 characters from
  // index 4 give /a=b.
  rule.pathPrefix = text.substr(colon + 1, equals - colon - 1);
  if (rule.pathPrefix.empty() || rule.pathPrefix.front() != '/') {
    Fail(text, "path prefix must start with '/'");
  }

  const std::string action = text.substr(equals + 1);
  const auto actionColon = action.find(':');
  if (actionColon == std::string::npos) {
    Fail(text, "action must be status:N, delay:SECONDS or drop:BYTES");
  }
  const std::string kindName = action.substr(0, actionColon);
  const std::string value = action.substr(actionColon + 1);

  if (kindName == "status") {
    rule.kind = Kind::Status;
    if (!ParseWhole(value, rule.status) || rule.status < 100 || rule.status > 599) {
      Fail(text, "status must be a whole number from 100 to 599");
    }
  } else if (kindName == "delay") {
    rule.kind = Kind::Delay;
    // from_chars reads nan as a number, and nan passes both range comparisons, so isfinite has to
    // turn it away.
    if (!ParseWhole(value, rule.delaySeconds) || !std::isfinite(rule.delaySeconds) || rule.delaySeconds < 0 ||
        rule.delaySeconds > MaxDelaySeconds) {
      Fail(text, "delay must be a number of seconds from 0 to 3600");
    }
  } else if (kindName == "drop") {
    rule.kind = Kind::Drop;
    if (!ParseWhole(value, rule.dropBytes)) {
      Fail(text, "drop must be a whole number of bytes");
    }
  } else {
    Fail(text, "unknown action '" + kindName + "' (expected status, delay or drop)");
  }
  return rule;
}

bool FaultRule::Matches(const std::string& listenerName, const std::string& path) const {
  // A plain text prefix, not whole path segments: /a also matches /ab.
  return listener == listenerName && path.starts_with(pathPrefix);
}

std::string FaultRule::KindName() const {
  switch (kind) {
    case Kind::Status: return "status";
    case Kind::Delay: return "delay";
    case Kind::Drop: return "drop";
  }
  return {};
}

std::string FaultRule::ToText() const {
  std::string value;
  switch (kind) {
    case Kind::Status: value = std::to_string(status); break;
    case Kind::Delay: {
      // The shortest form that reads back to the same double takes at most 24 characters, so 32
      // are enough.
      char buffer[32];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, delaySeconds);
      value.assign(buffer, result.ptr);
      break;
    }
    case Kind::Drop: value = std::to_string(dropBytes); break;
  }
  return listener + ":" + pathPrefix + "=" + KindName() + ":" + value;
}

}  // namespace server
