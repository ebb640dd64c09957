#pragma once

#include <cstddef>

namespace engine {

// Storage for the scene's many small objects (game objects and components):
// blocks of a few sizes carved from large chunks and kept on a free list per
// size, so building or tearing down a field of thousands costs a pointer swap
// per object instead of a search of the general heap, and a subtree built
// together lies together in memory. Each thread has its own lists; a block
// may be released on another thread than the one it came from. Chunks are
// kept for the process's life: the blocks of a screen left serve the next.
class SmallBlocks {
 public:
  static constexpr std::size_t MaxSize = 512;

  static void* Allocate(std::size_t size);
  // size: as given to Allocate.
  static void Release(void* block, std::size_t size) noexcept;
};

}  // namespace engine
