/*
 * Keeps two generated ids as small files in a folder and finds the machine's IPv4 address. The
 * device identifier also has a process-wide cache: PrepareDeviceIdentifier may start the file work
 * on another thread, and UniqueDeviceIdentifier collects the result and remembers it with its
 * folder. The cache has no lock, so both belong on one thread. The advertising id is read from its
 * file at each call.
 */
#include "platform/device_identifier.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <future>
#include <system_error>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/util/guid.h"

namespace platform {

namespace {

struct Identifier {
  std::string id;
  std::string error;  // why a new one could not be kept
};

// May run on the worker thread, so it leaves the cache alone and hands a failed write back as text
// for the caller to log. A file holding only spaces and line ends counts as empty and gets a new
// id.
Identifier ReadOrMake(const std::string& folder) {
  const std::string path = engine::JoinPath(folder, "device_identifier");
  Identifier identifier;
  if (auto stored = engine::TryReadFile(path)) {
    identifier.id = *stored;
    auto& id = identifier.id;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
  }
  if (identifier.id.empty()) {
    identifier.id = engine::NewGuid();
    try {
      engine::WriteFileAtomic(path, identifier.id + "\n");
    } catch (const std::exception& e) {
      identifier.error = e.what();
    }
  }
  return identifier;
}

struct Cache {
  std::string id;
  std::string folder;
  std::future<Identifier> ahead;
  std::string aheadFolder;
};

Cache& Cached() {
  static Cache cache;
  return cache;
}

}  // namespace

void PrepareDeviceIdentifier(const std::string& folder) {
  auto& cache = Cached();
  if (!cache.id.empty() || cache.ahead.valid()) return;
  cache.aheadFolder = folder;
  try {
    cache.ahead = std::async(std::launch::async, ReadOrMake, folder);
  } catch (const std::system_error&) {
    // No thread to be had: the first use reads or makes it.
  }
}

std::string UniqueDeviceIdentifier(const std::string& folder) {
  auto& cache = Cached();
  if (!cache.id.empty() && cache.folder == folder) return cache.id;
  Identifier identifier;
  // get() waits for the worker and empties the future, so its result is taken once. A result for
  // another folder is discarded and the right folder is read directly.
  if (cache.ahead.valid()) {
    identifier = cache.ahead.get();
    if (cache.aheadFolder != folder) identifier = {};
  }
  if (identifier.id.empty()) identifier = ReadOrMake(folder);
  if (!identifier.error.empty()) {
    engine::Log::Error("The device identifier could not be kept: " + identifier.error);
  }
  // An id that could not be written is cached as well, so repeated calls for this folder agree.
  cache.id = identifier.id;
  cache.folder = folder;
  return cache.id;
}

std::string IPv4Address() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "127.0.0.1";
  std::string address = "127.0.0.1";
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface may carry no address at all, so the pointer is tested before the family is
    // read.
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
    // Unlike the device identifier, an id that cannot be kept is not handed out.
    engine::WriteFileAtomic(path, id + "\n");
  } catch (const std::exception& e) {
    throw engine::Error(std::string("The advertising id could not be kept: ") + e.what());
  }
  return id;
}

}  // namespace platform
