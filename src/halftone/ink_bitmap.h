// The logo bitmap of an ink plane, in the layout BuildLogoBitmap writes (halftone/
// logo_bitmap.h), so that every printer format and every reader of logo bitmaps takes it:
// 1-bit with the print colour (entry 0) and white (entry 1) when paletteEntries is 2;
// otherwise 8-bit with the darker colour, the lighter colour and white (entries 0, 1, 2; any
// further entries zero). Only pure red, green and blue print as themselves; any other colour
// prints black.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/block_result.h"

namespace dedovezir {

// The colour a print colour (0x00BBGGRR) prints as.
uint32_t PrintedColour(uint32_t color);

// `inks` holds width x height ink indices, top row first, `inkStride` apart: 0 paper, 1 the
// colour colors[0], 2 the colour colors[1] (two colours only). Returns the unlocked bitmap,
// whose bfSize is the file's length, MemoryError when its block cannot be had, ParamError for
// arguments no caller passes.
BlockResult BuildInkBitmap(int32_t width, int32_t height, int64_t paletteEntries,
                           const uint32_t* colors, const uint8_t* inks, size_t inkStride);

}  // namespace dedovezir
