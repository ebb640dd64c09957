#include "engine/core/small_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace engine::test {
namespace {

// Blocks of every size taken side by side, released and taken again, each
// filled whole: none overlaps another, and each is aligned for any object.
TEST(SmallBlocks, BlocksOfEachSizeHoldTheirBytesApartFromEveryOther) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{16}, std::size_t{17}, std::size_t{120}, std::size_t{192},
                                 SmallBlocks::MaxSize, SmallBlocks::MaxSize + 1, std::size_t{4096}}) {
    std::vector<unsigned char*> blocks;
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 300; ++i) blocks.push_back(static_cast<unsigned char*>(SmallBlocks::Allocate(size)));
      for (std::size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i], int(i % 251), size);
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % alignof(std::max_align_t), 0u) << size;
        for (std::size_t b = 0; b < size; ++b) {
          ASSERT_EQ(blocks[i][b], i % 251) << "size " << size << ", block " << i << ", byte " << b;
        }
      }
      // Half go back and are taken again in the next round.
      for (std::size_t i = 0; i < blocks.size(); i += 2) SmallBlocks::Release(blocks[i], size);
      std::vector<unsigned char*> kept;
      for (std::size_t i = 1; i < blocks.size(); i += 2) kept.push_back(blocks[i]);
      blocks = kept;
    }
    for (auto* block : blocks) SmallBlocks::Release(block, size);
  }
}

}  // namespace
}  // namespace engine::test
