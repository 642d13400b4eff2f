#pragma once

#include <cstdint>

#include "platform/block_result.h"

namespace dedovezir {

// Thresholds the LevelImage `levels` (width x height, rows (width + 3) & ~3 apart) and builds
// the logo bitmap: 1-bit with the print colour and white when paletteEntries is 2, otherwise
// 8-bit with the darker colour, the lighter colour and white. Reads colors[0] (and colors[1]
// in the 8-bit form); only reads `levels`. Returns the unlocked bitmap, whose bfSize is the
// file's length, or MemoryError when its block or the threshold's tables cannot be had
// (ParamError for arguments no command passes).
BlockResult BuildLogoBitmap(int32_t width, int32_t height, int64_t paletteEntries,
                            const uint32_t* colors, const uint8_t* levels);

}  // namespace dedovezir
