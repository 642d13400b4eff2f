/*
 * Moves one block's handle, address and size together between owners, so that only the last one
 * frees it.
 */
#include "platform/memory_block.h"

namespace dedovezir::platform {

OwnedBlock OwnedBlock::Allocate(uint64_t size) {
  OwnedBlock block;
  const std::optional<uint32_t> checked = CheckedBlockSize(size);
  if (!checked) return block;
  block.handle_ = AllocBlock(*checked);
  if (block.handle_ != nullptr) block.size_ = *checked;
  return block;
}

OwnedBlock& OwnedBlock::operator=(OwnedBlock&& other) noexcept {
  if (this != &other) {
    // Frees the block held until now; on a self-move this would free the block being kept.
    Reset();
    handle_ = other.handle_;
    data_ = other.data_;
    size_ = other.size_;
    other.handle_ = nullptr;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

uint8_t* OwnedBlock::Lock() {
  if (handle_ == nullptr) return nullptr;
  // Holds at most one lock however often it is called, so one Unlock releases it.
  if (data_ == nullptr) data_ = LockBlock(handle_);
  return data_;
}

void OwnedBlock::Unlock() {
  if (data_ != nullptr) {
    UnlockBlock(handle_);
    data_ = nullptr;
  }
}

void OwnedBlock::Reset() {
  Unlock();
  if (handle_ != nullptr) {
    FreeBlock(handle_);
    handle_ = nullptr;
  }
  size_ = 0;
}

}  // namespace dedovezir::platform
