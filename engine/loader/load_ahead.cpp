#include "engine/loader/load_ahead.h"

#include <dlfcn.h>

#include <system_error>
#include <thread>
#include <utility>

namespace engine {
namespace {

struct Loading {
  std::thread thread;
  ~Loading() {
    if (thread.joinable()) thread.join();
  }
};

}  // namespace

void LoadLibrariesAhead(std::vector<std::string> sonames) {
  static Loading loading;
  if (loading.thread.joinable()) return;
  try {
    // A library loaded here stays loaded: the handle is never closed, and the first call's own
    // loading finds it in place. One that cannot be loaded is left to that call, which says why.
    loading.thread = std::thread([sonames = std::move(sonames)] {
      for (const auto& soname : sonames) ::dlopen(soname.c_str(), RTLD_LAZY);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the first calls load them.
  }
}

}  // namespace engine
