// Loads a desktop library on the first call of one of its functions (see lazy_stubs.cmake for the
// entry points that come here). Nothing here may call into those libraries, and nothing here
// throws: a function that cannot be had ends the process with the reason, as a missing library
// would have ended it at its start.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>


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

// A loaded library's own table of exported symbols, read through its GNU hash table.
struct Exports {
  ElfW(Addr) base = 0;
  const ElfW(Sym) * symbols = nullptr;
  const char* strings = nullptr;
  const std::uint32_t* hash = nullptr;
  const ElfW(Half) * versions = nullptr;
};

Exports ExportsOf(void* handle) {
  Exports exports;
  link_map* map = nullptr;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return exports;
  exports.base = map->l_addr;
  // The loader turns these into addresses in place where the dynamic section is writable; where it
  // is not they are still offsets from the library's base.
  const auto at = [&](ElfW(Addr) value) { return value < map->l_addr ? value + map->l_addr : value; };
  for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
    switch (entry->d_tag) {
      case DT_SYMTAB: exports.symbols = reinterpret_cast<const ElfW(Sym)*>(at(entry->d_un.d_ptr)); break;
      case DT_STRTAB: exports.strings = reinterpret_cast<const char*>(at(entry->d_un.d_ptr)); break;
      case DT_GNU_HASH: exports.hash = reinterpret_cast<const std::uint32_t*>(at(entry->d_un.d_ptr)); break;
      case DT_VERSYM: exports.versions = reinterpret_cast<const ElfW(Half)*>(at(entry->d_un.d_ptr)); break;
      default: break;
    }
  }
  return exports;
}

// The address of a function the library defines, at its default version; null where the table
// cannot tell (no GNU hash table, or a function chosen at run time, which only dlsym calls for).
// dlsym would take the loader's lock, which a library loading on another thread holds all along:
// the display's and the fonts' first calls would wait for the network's libraries and theirs.
void* FindExport(const Exports& exports, const char* name) {
  if (!exports.symbols || !exports.strings || !exports.hash) return nullptr;
  const std::uint32_t buckets = exports.hash[0];
  const std::uint32_t first = exports.hash[1];
  const std::uint32_t bloomWords = exports.hash[2];
  if (buckets == 0) return nullptr;
  const auto* bucket =
      reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const ElfW(Addr)*>(exports.hash + 4) + bloomWords);
  const std::uint32_t* chain = bucket + buckets;
  std::uint32_t hash = 5381;
  for (const char* c = name; *c; ++c) hash = hash * 33 + static_cast<unsigned char>(*c);
  std::uint32_t index = bucket[hash % buckets];
  if (index < first) return nullptr;
  for (;; ++index) {
    const std::uint32_t entry = chain[index - first];
    const ElfW(Sym)& symbol = exports.symbols[index];
    // A hidden version is an older one, which dlsym passes by too.
    const bool olderVersion = exports.versions && (exports.versions[index] & 0x8000) != 0;
    if ((entry | 1) == (hash | 1) && !olderVersion && symbol.st_shndx != SHN_UNDEF &&
        std::strcmp(exports.strings + symbol.st_name, name) == 0) {
      if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC) return nullptr;
      return reinterpret_cast<void*>(exports.base + symbol.st_value);
    }
    if (entry & 1) return nullptr;
  }
}

}  // namespace

void* orvessa_lazy_resolve(std::size_t index) {
  // No lock: a lock held while one thread loads a library would stall every other thread's first call
  // of any function meanwhile (the display's start beside the fonts' and the network's). dlopen is
  // safe on any thread; two threads opening one library at once get the same handle, and a slot
  // written twice gets the same address.
  static void* handles[MaxLibraries] = {};
  static Exports* exports[MaxLibraries] = {};
  if (index >= orvessa_lazy_count) Fail("function", "number", "out of range");
  const unsigned library = orvessa_lazy_library_of[index];
  const char* libraryName = orvessa_lazy_library_names + orvessa_lazy_library_offsets[library];
  const char* name = orvessa_lazy_names + orvessa_lazy_name_offsets[index];
  void* handle = __atomic_load_n(&handles[library], __ATOMIC_ACQUIRE);
  Exports* table = __atomic_load_n(&exports[library], __ATOMIC_ACQUIRE);
  if (!handle || !table) {
    handle = ::dlopen(libraryName, RTLD_LAZY);
    if (!handle) Fail("library", libraryName, ::dlerror());
    // Made once per library and kept for the process; two threads at once may each make one.
    auto* made = new Exports(ExportsOf(handle));
    Exports* none = nullptr;
    if (!__atomic_compare_exchange_n(&exports[library], &none, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      delete made;
    }
    table = __atomic_load_n(&exports[library], __ATOMIC_ACQUIRE);
    __atomic_store_n(&handles[library], handle, __ATOMIC_RELEASE);
  }
  void* function = FindExport(*table, name);
  if (!function) function = ::dlsym(handle, name);
  if (!function) Fail("function", name, ::dlerror());
  __atomic_store_n(&orvessa_lazy_slots[index], function, __ATOMIC_RELEASE);
  return function;
}
