#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

// Stretches each channel of `source` so its minimum maps to 0 and its maximum to 255, writing
// the first 3 x width bytes of each row of `destination` (same geometry).
void AutoLevels(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                size_t stride);

}  // namespace dedovezir
