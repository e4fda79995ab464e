/*
 * Checks the arena's bookkeeping on a 64-byte block of the test's own: how requests are rounded
 * up, when they are refused, and what giving memory back restores.
 */
#include "allocator.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace mnem {
namespace {

TEST(BumpArena, HandsOutAlignedDistinctMemoryUntilFull) {
  alignas(BumpArena::kAlignment) std::byte block[64];
  BumpArena arena(block, sizeof block);
  void* empty = arena.allocate(0);
  void* one = arena.allocate(1);
  void* more = arena.allocate(17);
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(more, nullptr);
  EXPECT_NE(empty, one);  // even empty requests get an address of their own
  for (void* p : {empty, one, more}) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % BumpArena::kAlignment, 0u);
    EXPECT_TRUE(arena.owns(p));
  }
  // The requests of 0 and 1 bytes take 16 each and the one of 17 takes 32, which fills the block
  // exactly.
  EXPECT_EQ(arena.used(), 64u);
  EXPECT_EQ(arena.allocate(1), nullptr);
  EXPECT_EQ(arena.allocate(static_cast<std::size_t>(-1)), nullptr);  // no wrap-around
  int outside = 0;
  EXPECT_FALSE(arena.owns(&outside));
}

TEST(BumpArena, OnlyTheLatestAllocationIsGivenBack) {
  alignas(BumpArena::kAlignment) std::byte block[64];
  BumpArena arena(block, sizeof block);
  void* first = arena.allocate(10);
  void* second = arena.allocate(20);
  arena.deallocate(first, 10);  // not the latest: stays used
  EXPECT_EQ(arena.used(), 48u);
  arena.deallocate(second, 20);
  EXPECT_EQ(arena.used(), 16u);
  // The 32 bytes given back are handed out again at the same address.
  EXPECT_EQ(arena.allocate(20), second);
}

}  // namespace
}  // namespace mnem
