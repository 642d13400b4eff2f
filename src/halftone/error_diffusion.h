#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

// Writes a LevelImage of nearest-pattern indices with the errors spread over 12 neighbours.
// 1 on success, 0 when the error rows cannot be had (nothing written then).
int32_t ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height,
                       int32_t width, size_t stride);

}  // namespace dedovezir
