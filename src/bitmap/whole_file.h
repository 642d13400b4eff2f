// Reading a source file whole into one block, and writing one byte range as a new file.
#pragma once

#include <cstdint>

#include "platform/memory_block.h"
#include "platform/path_char.h"

namespace dedovezir {

// Every byte of the file in one unlocked block, or an empty block with the reason (17 or 32)
// in lastStatus.
platform::OwnedBlock ReadWholeFile(const PathChar* path);

// Writes `count` bytes to `path` (replacing it atomically); LOGOIMG_SUCCESS or
// LOGOIMG_ERR_CREATE. A missing or empty path writes nothing and succeeds.
int32_t WriteWholeFile(const PathChar* path, uint32_t count, const uint8_t* bytes);

// Writes the first bfSize bytes (the 32-bit value at byte 2) of a locked bitmap block.
int32_t WriteBitmapBlock(const PathChar* path, const uint8_t* block);

}  // namespace dedovezir
