// The kernel's movable blocks behind the platform layer on Windows.
#if defined(_WIN32)
#include <gtest/gtest.h>

#include "platform/memory_block.h"

namespace dedovezir {
namespace {

using platform::BlockHandle;

// The kernel creates a movable block of zero bytes discarded, and such a block does not lock;
// an empty source file still needs a block that does.
TEST(MemoryBlockWin32, AnEmptyBlockLocks) {
  const int64_t live = platform::LiveBlockCount();
  {
    platform::OwnedBlock block = platform::OwnedBlock::Allocate(0);
    ASSERT_TRUE(block);
    EXPECT_EQ(block.size(), 0u);
    EXPECT_NE(block.Lock(), nullptr);
  }
  EXPECT_EQ(platform::LiveBlockCount(), live);
}

// Locks nest in the kernel; the counters see a block as locked from its first lock to its
// last unlock, and freeing a locked block settles both counters.
TEST(MemoryBlockWin32, NestedLocksCountTheBlockOnce) {
  const int64_t live = platform::LiveBlockCount();
  const int64_t locked = platform::LockedBlockCount();
  BlockHandle block = platform::AllocBlock(4096);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(platform::LiveBlockCount(), live + 1);

  uint8_t* first = platform::LockBlock(block);
  uint8_t* second = platform::LockBlock(block);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(platform::LockedBlockCount(), locked + 1);
  platform::UnlockBlock(block);
  EXPECT_EQ(platform::LockedBlockCount(), locked + 1);
  platform::UnlockBlock(block);
  EXPECT_EQ(platform::LockedBlockCount(), locked);
  platform::UnlockBlock(block);  // one unlock too many changes nothing
  EXPECT_EQ(platform::LockedBlockCount(), locked);

  ASSERT_NE(platform::LockBlock(block), nullptr);
  ASSERT_NE(platform::LockBlock(block), nullptr);
  platform::FreeBlock(block);
  EXPECT_EQ(platform::LiveBlockCount(), live);
  EXPECT_EQ(platform::LockedBlockCount(), locked);
}

TEST(MemoryBlockWin32, LargeBlocksAreZeroFilled) {
  constexpr uint32_t kSize = 16u << 20;
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(kSize);
  ASSERT_TRUE(block);
  const uint8_t* data = block.Lock();
  ASSERT_NE(data, nullptr);
  uint32_t nonzero = 0;
  for (uint32_t i = 0; i < kSize; i += 509) nonzero += data[i] != 0;
  EXPECT_EQ(nonzero, 0u);
  EXPECT_EQ(data[kSize - 1], 0);
}

}  // namespace
}  // namespace dedovezir
#endif
