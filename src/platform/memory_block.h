// Movable, zero-initialised memory blocks: allocate, lock, unlock, free. The raw operations
// mirror the kernel's block services; OwnedBlock holds one block so that no path can leak it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace dedovezir::platform {

struct BlockRecord;  // opaque per implementation
using BlockHandle = BlockRecord*;

// A zero-filled block of `size` bytes, or nullptr.
BlockHandle AllocBlock(uint32_t size);
// The block's address (valid until the matching UnlockBlock), or nullptr.
uint8_t* LockBlock(BlockHandle block);
void UnlockBlock(BlockHandle block);
void FreeBlock(BlockHandle block);

// Blocks allocated and not yet freed, and blocks currently locked, over the whole process.
int64_t LiveBlockCount();
int64_t LockedBlockCount();

// Block sizes are computed in 64 bits; a size that does not fit the 32-bit size of a block
// is no block at all.
inline std::optional<uint32_t> CheckedBlockSize(uint64_t size) {
  if (size > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(size);
}

// Sole owner of one block. Dropping it unlocks (if locked) and frees the block.
class OwnedBlock {
 public:
  OwnedBlock() = default;
  // Allocates `size` zero bytes; empty when the size exceeds 32 bits or allocation fails.
  static OwnedBlock Allocate(uint64_t size);

  OwnedBlock(OwnedBlock&& other) noexcept { *this = static_cast<OwnedBlock&&>(other); }
  OwnedBlock& operator=(OwnedBlock&& other) noexcept;
  OwnedBlock(const OwnedBlock&) = delete;
  OwnedBlock& operator=(const OwnedBlock&) = delete;
  ~OwnedBlock() { Reset(); }

  explicit operator bool() const { return handle_ != nullptr; }
  uint32_t size() const { return size_; }
  bool locked() const { return data_ != nullptr; }
  // The address while locked, else nullptr.
  uint8_t* data() const { return data_; }

  // Locks the block and returns its address, or nullptr when the lock fails.
  uint8_t* Lock();
  void Unlock();
  // Unlocks and frees the block now.
  void Reset();

 private:
  BlockHandle handle_ = nullptr;
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};

}  // namespace dedovezir::platform
