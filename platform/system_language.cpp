/*
 * Gives the language code from the override if one was set, else from the first usable locale
 * variable, else "en".
 */
#include "platform/system_language.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace platform {
namespace {
std::optional<std::string> overrideCode;
}

std::string SystemLanguage() {
  if (overrideCode) return *overrideCode;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (!value || !*value) continue;
    std::string code;
    // Takes the leading letters only: "uk_UA.UTF-8" gives "uk".
    for (const char* p = value; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p) {
      code += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    // The "C" locale names no language, and a match here ends the search: later variables are not
    // read.
    if (code == "c" || code == "posix") return "en";
    if (!code.empty()) return code;
  }
  return "en";
}

void SetSystemLanguage(std::string code) { overrideCode = std::move(code); }

}  // namespace platform
