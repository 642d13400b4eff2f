// The loader: any supported source bitmap as a bottom-up 24-bit image with rows at byte 54.
#pragma once

#include "platform/memory_block.h"
#include "platform/path_char.h"

namespace dedovezir {

// True when the last path component ends in ".bmp" (ASCII letters in any case).
bool HasBitmapExtension(const PathChar* path);

// An unlocked Rgb24Image owned by the caller, or an empty block with the reason
// (17, 32 or 52) in lastStatus.
platform::OwnedBlock LoadRgb24Image(const PathChar* path);

}  // namespace dedovezir
