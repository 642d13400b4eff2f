// What a stage that makes a block returns: the block, or the reason it made none. The reason
// travels with the result, so no caller has to look for it elsewhere.
#pragma once

#include <utility>

#include "platform/memory_block.h"
#include "platform/status.h"

namespace dedovezir {

// Both constructors are implicit so that a stage simply returns its block or its reason.
class [[nodiscard]] BlockResult {
 public:
  // A made block. An empty one (its allocation failed) reads as Status::MemoryError.
  BlockResult(platform::OwnedBlock block)
      : block_(std::move(block)), status_(block_ ? Status::Success : Status::MemoryError) {}
  // No block, for the given reason; Status::Success here still means a failure (of memory),
  // so that an empty result never claims success.
  BlockResult(Status failure)
      : status_(failure == Status::Success ? Status::MemoryError : failure) {}

  explicit operator bool() const { return static_cast<bool>(block_); }
  // Status::Success exactly when there is a block.
  Status status() const { return status_; }
  platform::OwnedBlock& block() { return block_; }
  // Hands the block (unlocked, as the stage returned it) to the caller; the result is spent.
  platform::OwnedBlock Take() { return std::move(block_); }
  // Moves the block into `owner` and locks it: Success, the stage's reason, or MemoryError
  // when the lock fails (`owner` then holds the unlocked block until it drops it).
  Status TakeLocked(platform::OwnedBlock& owner) {
    if (!block_) return status_;
    owner = std::move(block_);
    return owner.Lock() != nullptr ? Status::Success : Status::MemoryError;
  }

 private:
  platform::OwnedBlock block_;
  Status status_;
};

}  // namespace dedovezir
