#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

// Writes a LevelImage of pattern indices at the start of `destination` (same geometry as
// `source`). 1 on success, 0 when the scratch row cannot be had (nothing written then).
int32_t OrderedDither(const uint8_t* source, uint8_t* destination, int32_t height,
                      int32_t width, size_t stride);

}  // namespace dedovezir
