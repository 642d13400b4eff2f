// Blocks on POSIX: one calloc'ed record per block, a small header in front of the bytes.
// calloc gives large blocks fresh zero pages, so zero-initialisation costs nothing up front.
#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

#include "platform/fault_injection.h"
#include "platform/memory_block.h"

namespace dedovezir::platform {

struct alignas(16) BlockRecord {
  uint32_t size;
  uint32_t lockCount;
};

namespace {
uint8_t* BytesOf(BlockRecord* block) { return reinterpret_cast<uint8_t*>(block + 1); }

// An image block is written through once, page by page: in 2 MiB pages it takes one fault
// where 512 small pages take 512, and the faults were a fifth of a large conversion. Only
// the whole large pages inside the block are asked for, so memory is never rounded up; a
// kernel that declines keeps the small pages, and the bytes are the same either way.
void PreferLargePages([[maybe_unused]] void* memory, [[maybe_unused]] size_t size) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(memory);
  const uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (begin + size) & ~(kLargePage - 1);
  if (size < 2 * kLargePage || end <= first) return;
  (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}
}  // namespace

namespace {
std::atomic<int64_t> liveBlocks{0};
std::atomic<int64_t> lockedBlocks{0};
}  // namespace

BlockHandle AllocBlock(uint32_t size) {
  if (fault::ShouldFail(fault::Point::Allocate)) return nullptr;
  void* memory = std::calloc(1, sizeof(BlockRecord) + size);
  if (memory == nullptr) return nullptr;
  PreferLargePages(memory, sizeof(BlockRecord) + size);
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
