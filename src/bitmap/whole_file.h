// Reading a source file whole into one block, and writing one byte range as a new file.
#pragma once

#include <cstdint>

#include "platform/block_result.h"
#include "platform/path_char.h"
#include "platform/status.h"

namespace dedovezir {

// Every byte of the file in one unlocked block, or why not (SourceError or MemoryError).
BlockResult ReadWholeFile(const PathChar* path);

// Writes `count` bytes to `path` (replacing it atomically); Success or CreateError. A missing
// or empty path writes nothing and succeeds.
Status WriteWholeFile(const PathChar* path, uint32_t count, const uint8_t* bytes);

}  // namespace dedovezir
