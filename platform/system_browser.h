#pragma once

#include <string>
#include <vector>

namespace platform {

// The system browser and mail program: web pages, the store's page, "mailto:"
// addresses. In a window the desktop opens them (its default handler for the
// scheme); a headless or driven run has nobody to show them to, so it only
// records them. Every address asked for is recorded either way, for the driver.
class SystemBrowser {
 public:
  // Whether addresses are handed to the desktop; set once the window is open.
  static void SetDesktopOpening(bool enabled);

  // Opens the address; false when it is not an address the desktop may open
  // (only http, https and mailto) or the desktop refused it.
  static bool Open(const std::string& url);

  // Every address asked for in this run, in order.
  static const std::vector<std::string>& Opened();
  static void Reset();

  // A "mailto:" address for the recipient with the subject percent-encoded.
  static std::string MailTo(const std::string& address, const std::string& subject);
};

}  // namespace platform
