#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

// Stretches each channel of `source` so its minimum maps to 0 and its maximum to 255, writing
// the first 3 x width bytes of each row of `destination` (same geometry).
void AutoLevels(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                size_t stride);

// The smallest and largest byte of each channel (0 blue, 1 green, 2 red) over the first
// 3 x width bytes of each row; 255 and 0 for an empty area.
struct ChannelRange {
  uint8_t minimum[3];
  uint8_t maximum[3];
};
ChannelRange ScanChannelRange(const uint8_t* pixels, int32_t width, int32_t height,
                              size_t stride);

// table[v] = the levelled value of byte v in a channel spanning minimum..maximum.
void BuildLevelsTable(uint8_t minimum, uint8_t maximum, uint8_t table[256]);

}  // namespace dedovezir
