#include "platform/device_identifier.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/util/guid.h"

namespace platform {

std::string UniqueDeviceIdentifier(const std::string& folder) {
  static std::string cached;
  static std::string cachedFolder;
  if (!cached.empty() && cachedFolder == folder) return cached;
  const std::string path = engine::JoinPath(folder, "device_identifier");
  std::string id;
  if (auto stored = engine::TryReadFile(path)) {
    id = *stored;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
  }
  if (id.empty()) {
    id = engine::NewGuid();
    try {
      engine::WriteFileAtomic(path, id + "\n");
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("The device identifier could not be kept: ") + e.what());
    }
  }
  cached = id;
  cachedFolder = folder;
  return cached;
}

std::string IPv4Address() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "127.0.0.1";
  std::string address = "127.0.0.1";
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
      address = text;
      break;
    }
  }
  freeifaddrs(list);
  return address;
}

std::string AdvertisingId(const std::string& folder) {
  const std::string path = engine::JoinPath(folder, "advertising_id");
  if (auto stored = engine::TryReadFile(path)) {
    std::string id = *stored;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    if (!id.empty()) return id;
  }
  std::string id = engine::NewGuid();
  try {
    engine::WriteFileAtomic(path, id + "\n");
  } catch (const std::exception& e) {
    throw engine::Error(std::string("The advertising id could not be kept: ") + e.what());
  }
  return id;
}

}  // namespace platform
