// Any text as a fault rule either parses or is refused with std::invalid_argument, and a rule
// that parses gives itself back through its canonical text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fault_rule.h"

namespace {

bool Same(const server::FaultRule& a, const server::FaultRule& b) {
  return a.listener == b.listener && a.pathPrefix == b.pathPrefix && a.kind == b.kind && a.status == b.status &&
         a.delaySeconds == b.delaySeconds && a.dropBytes == b.dropBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  server::FaultRule rule;
  try {
    rule = server::FaultRule::Parse(text);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  const std::string canonical = rule.ToText();
  server::FaultRule again;
  try {
    again = server::FaultRule::Parse(canonical);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "the canonical text of '%s' does not parse: %s\n", text.c_str(), error.what());
    std::abort();
  }
  if (!Same(rule, again)) {
    std::fprintf(stderr, "'%s' reads back from '%s' as another rule\n", text.c_str(), canonical.c_str());
    std::abort();
  }
  rule.Matches(rule.listener, rule.pathPrefix);
  return 0;
}
