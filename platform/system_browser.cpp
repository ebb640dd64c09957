/*
 * Checks and records addresses, passes them to SDL when desktop opening is on, and builds mailto
 * addresses. Open refuses other schemes before recording, so Opened lists the accepted addresses,
 * including those the desktop then failed to open. The list and the switch are static state shared
 * by the whole process.
 */
#include "platform/system_browser.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>

#include "engine/core/log.h"

namespace platform {

namespace {

bool desktopOpening = false;
std::vector<std::string>& OpenedList() {
  static std::vector<std::string> opened;
  return opened;
}

// Starting rfind at 0 allows a match only at the very start; the comparison is case-sensitive.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Only schemes the user would expect a tap to open; anything else (file:, a
// custom handler) could start a program of the content's choosing.
bool OpenableScheme(const std::string& url) {
  return StartsWith(url, "https://") || StartsWith(url, "http://") || StartsWith(url, "mailto:");
}

}  // namespace

void SystemBrowser::SetDesktopOpening(bool enabled) { desktopOpening = enabled; }

bool SystemBrowser::Open(const std::string& url) {
  if (!OpenableScheme(url)) {
    engine::Log::Error("Not an address to open: " + url);
    return false;
  }
  OpenedList().push_back(url);
  engine::Log::Info("Open url " + url);
  if (!desktopOpening) return true;
  if (SDL_OpenURL(url.c_str()) != 0) {
    engine::Log::Error(std::string("The desktop did not open the address: ") + SDL_GetError());
    return false;
  }
  return true;
}

const std::vector<std::string>& SystemBrowser::Opened() { return OpenedList(); }

void SystemBrowser::Reset() { OpenedList().clear(); }

std::string SystemBrowser::MailTo(const std::string& address, const std::string& subject) {
  std::string encoded;
  // Bytes are encoded, not characters, so a two-byte UTF-8 letter gives two escapes. The unsigned
  // type keeps isalnum within its valid range.
  for (unsigned char c : subject) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the terminator: a space becomes "%20".
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  return "mailto:" + address + "?subject=" + encoded;
}

}  // namespace platform
