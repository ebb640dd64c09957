/*
 * Points XCOMPOSECACHE at a folder created on demand, unless the run is root's, the variable is
 * already set or the home has its own .compose-cache.
 */
#include "platform/compose_cache.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void KeepComposeTableCached(bool root) {
  if (root || std::getenv("XCOMPOSECACHE")) return;
  const char* home = std::getenv("HOME");
  // The X library's own default, used where it exists.
  if (home && *home && IsFolder(std::string(home) + "/.compose-cache")) return;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  std::string cache;
  // A relative XDG_CACHE_HOME is passed over in favour of the home's .cache.
  if (xdg && xdg[0] == '/') {
    cache = xdg;
  } else if (home && home[0] == '/') {
    cache = std::string(home) + "/.cache";
  } else {
    return;
  }
  ::mkdir(cache.c_str(), 0700);
  const std::string ours = cache + "/orvessa";
  ::mkdir(ours.c_str(), 0700);
  const std::string folder = ours + "/compose";
  ::mkdir(folder.c_str(), 0700);
  // mkdir also fails for a folder that already exists, so this check decides instead.
  if (IsFolder(folder)) ::setenv("XCOMPOSECACHE", folder.c_str(), 1);
}

}  // namespace platform
