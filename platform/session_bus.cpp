/*
 * Decides from the environment, and from a socket on disk, whether a session bus can be reached,
 * and blocks autolaunching by storing an address that SessionBusAddressGiven then reads as no bus.
 */
#include "platform/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

// No transport has this name: every D-Bus library fails on it at once.
constexpr const char* NoBus = "disabled:";

}  // namespace

bool SessionBusAddressGiven() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address && *address && std::strcmp(address, NoBus) != 0;
}

bool SessionBusPresent() {
  if (SessionBusAddressGiven()) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat bus {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

void KeepSessionBusFromAutolaunching() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // After one call the variable holds NoBus, which is not empty, so a second call returns here
  // although no bus is given.
  if ((address && *address) || SessionBusPresent()) return;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", NoBus, 1);
}

}  // namespace platform
