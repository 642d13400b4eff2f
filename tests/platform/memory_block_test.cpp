/*
 * Checks how an owned block behaves through allocation, locking, moving and release, using
 * process-wide counters of live and locked blocks as the measure. Tests compare the counters with
 * values read at their start, so blocks held elsewhere do not matter. Fault injection shares state
 * between tests, so the fixture resets it after each one.
 */
#include <gtest/gtest.h>

#include "platform/fault_injection.h"
#include "platform/memory_block.h"

namespace dedovezir {
namespace {

using platform::OwnedBlock;

class MemoryBlock : public ::testing::Test {
 protected:
  void TearDown() override { fault::Reset(); }
};

TEST_F(MemoryBlock, BlocksAreZeroFilledAndReleasedWhenDropped) {
  const int64_t live = platform::LiveBlockCount();
  const int64_t locked = platform::LockedBlockCount();
  {
    OwnedBlock block = OwnedBlock::Allocate(1000);
    ASSERT_TRUE(block);
    EXPECT_EQ(block.size(), 1000u);
    EXPECT_FALSE(block.locked());
    const uint8_t* data = block.Lock();
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(data[i], 0);
    EXPECT_EQ(platform::LiveBlockCount(), live + 1);
    EXPECT_EQ(platform::LockedBlockCount(), locked + 1);
    // Moving hands the block and its lock over; the source owns nothing.
    OwnedBlock moved = std::move(block);
    EXPECT_FALSE(block);
    EXPECT_EQ(moved.data(), data);
  }
  EXPECT_EQ(platform::LiveBlockCount(), live);
  EXPECT_EQ(platform::LockedBlockCount(), locked);
}

TEST_F(MemoryBlock, SizesBeyond32BitsAreNoBlock) {
  // 2^32 is the first size that no longer fits 32 bits; UINT32_MAX, the last that does, goes
  // through the size check alone, so no 4 GB block is requested.
  EXPECT_FALSE(OwnedBlock::Allocate(uint64_t{1} << 32));
  EXPECT_FALSE(OwnedBlock::Allocate(UINT64_MAX));
  EXPECT_EQ(platform::CheckedBlockSize(UINT32_MAX), UINT32_MAX);
}

TEST_F(MemoryBlock, FaultPointsFailTheArmedCallOnly) {
  fault::FailNth(fault::Point::Allocate, 2);
  OwnedBlock first = OwnedBlock::Allocate(8);
  OwnedBlock second = OwnedBlock::Allocate(8);
  OwnedBlock third = OwnedBlock::Allocate(8);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(third);

  fault::FailNth(fault::Point::Lock, 1);
  EXPECT_EQ(first.Lock(), nullptr);
  EXPECT_FALSE(first.locked());
  EXPECT_NE(first.Lock(), nullptr);
  // Refused calls are counted too: three allocations with the second failing, two locks with the
  // first failing.
  EXPECT_EQ(fault::Calls(fault::Point::Allocate), 3u);
  EXPECT_EQ(fault::Calls(fault::Point::Lock), 2u);
}

}  // namespace
}  // namespace dedovezir
