// Reading a source file whole into one block (or only its start), and writing one byte range
// as a new file.
#pragma once

#include <cstdint>

#include "platform/block_result.h"
#include "platform/file_io.h"
#include "platform/path_char.h"
#include "platform/status.h"

namespace dedovezir {

// Every byte of the file in one unlocked block, or why not (SourceError or MemoryError).
BlockResult ReadWholeFile(const PathChar* path);
// The same for a file already open, its size taken as it is now.
BlockResult ReadWholeFile(const platform::SourceFile& file);

// The first `count` bytes of the file into `bytes` (the rest left as it is when the file is
// shorter) and the file's size; SourceError where ReadWholeFile would give it.
Status ReadFileStart(const PathChar* path, uint8_t* bytes, uint32_t count, uint32_t& fileSize);

// Writes `count` bytes to `path` (replacing it atomically); Success or CreateError. A missing
// or empty path writes nothing and succeeds.
Status WriteWholeFile(const PathChar* path, uint32_t count, const uint8_t* bytes);

}  // namespace dedovezir
