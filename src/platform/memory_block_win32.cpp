// Blocks on Windows: movable, zero-initialised kernel memory blocks. The block handle is the
// kernel's handle itself; the kernel keeps each block's lock count.
#include <windows.h>

#include <atomic>

#include "platform/fault_injection.h"
#include "platform/memory_block.h"

namespace dedovezir::platform {

namespace {

std::atomic<int64_t> liveBlocks{0};
std::atomic<int64_t> lockedBlocks{0};

HGLOBAL KernelHandle(BlockHandle block) { return reinterpret_cast<HGLOBAL>(block); }

UINT LockCount(HGLOBAL memory) { return GlobalFlags(memory) & GMEM_LOCKCOUNT; }

}  // namespace

BlockHandle AllocBlock(uint32_t size) {
  if (fault::ShouldFail(fault::Point::Allocate)) return nullptr;
  // A movable block of zero bytes is created discarded and cannot be locked; an empty file
  // still needs a block that locks.
  const SIZE_T bytes = size == 0 ? 1 : static_cast<SIZE_T>(size);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (memory == nullptr) return nullptr;
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return reinterpret_cast<BlockHandle>(memory);
}

uint8_t* LockBlock(BlockHandle block) {
  if (block == nullptr || fault::ShouldFail(fault::Point::Lock)) return nullptr;
  HGLOBAL memory = KernelHandle(block);
  const bool wasUnlocked = LockCount(memory) == 0;
  void* address = GlobalLock(memory);
  if (address == nullptr) return nullptr;
  if (wasUnlocked) lockedBlocks.fetch_add(1, std::memory_order_relaxed);
  return static_cast<uint8_t*>(address);
}

void UnlockBlock(BlockHandle block) {
  if (block == nullptr) return;
  HGLOBAL memory = KernelHandle(block);
  if (LockCount(memory) == 0) return;
  if (GlobalUnlock(memory) == 0) lockedBlocks.fetch_sub(1, std::memory_order_relaxed);
}

void FreeBlock(BlockHandle block) {
  if (block == nullptr) return;
  HGLOBAL memory = KernelHandle(block);
  if (LockCount(memory) != 0) {
    lockedBlocks.fetch_sub(1, std::memory_order_relaxed);
    while (GlobalUnlock(memory) != 0) {
    }
  }
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  GlobalFree(memory);
}

int64_t LiveBlockCount() { return liveBlocks.load(std::memory_order_relaxed); }
int64_t LockedBlockCount() { return lockedBlocks.load(std::memory_order_relaxed); }

}  // namespace dedovezir::platform
