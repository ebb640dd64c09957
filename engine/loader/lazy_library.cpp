// Loads a desktop library on the first call of one of its functions (see lazy_stubs.cmake for the
// entry points that come here). Nothing here may call into those libraries, and nothing here
// throws: a function that cannot be had ends the process with the reason, as a missing library
// would have ended it at its start.
#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
extern void* orvessa_lazy_slots[];
extern const unsigned orvessa_lazy_count;
extern const unsigned orvessa_lazy_name_offsets[];
extern const char orvessa_lazy_names[];
extern const unsigned orvessa_lazy_library_offsets[];
extern const unsigned char orvessa_lazy_library_of[];
extern const char orvessa_lazy_library_names[];
// The stub of function `index`: its address, kept in its slot for every later call.
__attribute__((visibility("hidden"))) void* orvessa_lazy_resolve(std::size_t index);
}

namespace {

constexpr std::size_t MaxLibraries = 256;

[[noreturn]] void Fail(const char* what, const char* name, const char* reason) {
  std::fprintf(stderr, "orvessa: cannot load %s %s: %s\n", what, name, reason ? reason : "not found");
  std::abort();
}

}  // namespace

void* orvessa_lazy_resolve(std::size_t index) {
  // No lock: a lock held while one thread loads a library would stall every other thread's first call
  // of any function meanwhile (the display's start beside the fonts' and the network's). dlopen and
  // dlsym are safe on any thread; two threads opening one library at once get the same handle, and
  // a slot written twice gets the same address.
  static void* handles[MaxLibraries] = {};
  if (index >= orvessa_lazy_count) Fail("function", "number", "out of range");
  const unsigned library = orvessa_lazy_library_of[index];
  const char* libraryName = orvessa_lazy_library_names + orvessa_lazy_library_offsets[library];
  const char* name = orvessa_lazy_names + orvessa_lazy_name_offsets[index];
  void* handle = __atomic_load_n(&handles[library], __ATOMIC_ACQUIRE);
  if (!handle) {
    handle = ::dlopen(libraryName, RTLD_LAZY);
    if (!handle) Fail("library", libraryName, ::dlerror());
    __atomic_store_n(&handles[library], handle, __ATOMIC_RELEASE);
  }
  void* function = ::dlsym(handle, name);
  if (!function) Fail("function", name, ::dlerror());
  __atomic_store_n(&orvessa_lazy_slots[index], function, __ATOMIC_RELEASE);
  return function;
}
