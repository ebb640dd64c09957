#include "engine/core/small_blocks.h"

#include <new>
#include <vector>

namespace engine {
namespace {

// Under AddressSanitizer every object gets its own allocation, so a use after
// its release is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Pooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Pooled = false;
#else
constexpr bool Pooled = true;
#endif
#else
constexpr bool Pooled = true;
#endif

constexpr std::size_t Granule = 16;
constexpr std::size_t SizeClasses = SmallBlocks::MaxSize / Granule;
constexpr std::size_t ChunkBytes = 256 * 1024;

// The released blocks of each size are kept in an array rather than linked
// through themselves: taking one reads the array in order, not the cold block.
struct Lists {
  std::vector<void*> free[SizeClasses];
  char* carve = nullptr;
  char* carveEnd = nullptr;
};

Lists& Own() {
  // Never destroyed: objects released while the thread or the process ends still find their list.
  thread_local Lists* lists = new Lists;
  return *lists;
}

std::size_t SizeClass(std::size_t size) { return size == 0 ? 0 : (size - 1) / Granule; }

}  // namespace

void* SmallBlocks::Allocate(std::size_t size) {
  if (!Pooled || size > MaxSize) return ::operator new(size);
  const std::size_t sizeClass = SizeClass(size);
  Lists& own = Own();
  if (auto& released = own.free[sizeClass]; !released.empty()) {
    void* block = released.back();
    released.pop_back();
    return block;
  }
  const std::size_t bytes = (sizeClass + 1) * Granule;
  if (static_cast<std::size_t>(own.carveEnd - own.carve) < bytes) {
    // The few bytes left at the end of the last chunk stay unused.
    own.carve = static_cast<char*>(::operator new(ChunkBytes));
    own.carveEnd = own.carve + ChunkBytes;
  }
  void* block = own.carve;
  own.carve += bytes;
  return block;
}

void SmallBlocks::Release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!Pooled || size > MaxSize) {
    ::operator delete(block);
    return;
  }
  try {
    Own().free[SizeClass(size)].push_back(block);
  } catch (...) {
    // No room to note it: the block stays unused rather than the release failing.
  }
}

}  // namespace engine
