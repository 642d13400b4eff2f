#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

// Both tone corrections as one table per channel (0 blue, 1 green, 2 red): byte v of channel c
// becomes channel[c][v].
struct ToneTables {
  uint8_t channel[3][256];
};

// The tables that take the pixel area, as it is now, straight to what the brightness curve of
// `level` followed by auto-levels would make of it. Reads the area once (its channel ranges);
// changes nothing.
void BuildToneTables(int32_t level, const uint8_t* pixels, int32_t width, int32_t height,
                     size_t stride, ToneTables& tables);

// Replaces the first 3 x width bytes of each row through the tables of their channels.
void ApplyToneTables(const ToneTables& tables, int32_t width, int32_t height, size_t stride,
                     uint8_t* pixels);

}  // namespace dedovezir
