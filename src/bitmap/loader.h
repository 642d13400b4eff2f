// The loader: any supported source bitmap as a bottom-up 24-bit image with rows at byte 54.
#pragma once

#include "platform/block_result.h"
#include "platform/path_char.h"

namespace dedovezir {

// True when the last path component ends in ".bmp" (ASCII letters in any case).
bool HasBitmapExtension(const PathChar* path);

// An unlocked Rgb24Image owned by the caller, or why not (SourceError, MemoryError or
// FormatError).
BlockResult LoadRgb24Image(const PathChar* path);

// The same for a source file's bytes already in memory: `file` holds them, unlocked, and is
// consumed. SourceError does not arise.
BlockResult DecodeRgb24Image(platform::OwnedBlock file);

}  // namespace dedovezir
