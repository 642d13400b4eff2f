// Blocks on POSIX: one calloc'ed record per block, a small header in front of the bytes.
// calloc gives large blocks fresh zero pages, so zero-initialisation costs nothing up front.
#include <atomic>
#include <cstdlib>

#include "platform/fault_injection.h"
#include "platform/memory_block.h"

namespace dedovezir::platform {

struct alignas(16) BlockRecord {
  uint32_t size;
  uint32_t lockCount;
};

namespace {
uint8_t* BytesOf(BlockRecord* block) { return reinterpret_cast<uint8_t*>(block + 1); }
}  // namespace

namespace {
std::atomic<int64_t> liveBlocks{0};
std::atomic<int64_t> lockedBlocks{0};
}  // namespace

BlockHandle AllocBlock(uint32_t size) {
  if (fault::ShouldFail(fault::Point::Allocate)) return nullptr;
  void* memory = std::calloc(1, sizeof(BlockRecord) + size);
  if (memory == nullptr) return nullptr;
  auto* block = static_cast<BlockRecord*>(memory);
  block->size = size;
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

uint8_t* LockBlock(BlockHandle block) {
  if (block == nullptr || fault::ShouldFail(fault::Point::Lock)) return nullptr;
  if (block->lockCount++ == 0) lockedBlocks.fetch_add(1, std::memory_order_relaxed);
  return BytesOf(block);
}

void UnlockBlock(BlockHandle block) {
  if (block == nullptr || block->lockCount == 0) return;
  if (--block->lockCount == 0) lockedBlocks.fetch_sub(1, std::memory_order_relaxed);
}

void FreeBlock(BlockHandle block) {
  if (block == nullptr) return;
  if (block->lockCount != 0) lockedBlocks.fetch_sub(1, std::memory_order_relaxed);
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

int64_t LiveBlockCount() { return liveBlocks.load(std::memory_order_relaxed); }
int64_t LockedBlockCount() { return lockedBlocks.load(std::memory_order_relaxed); }

}  // namespace dedovezir::platform
