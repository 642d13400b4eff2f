#pragma once

#include <cstdint>

namespace dedovezir {

// 16 times the 4 x 4 Bayer index matrix, [row mod 4][column mod 4].
extern const uint8_t DitherMatrix[4][4];

// Fills bytes 0-2 (blue, green, red) of the 16 four-byte entries: scale 1 gives steps 0/1,
// 0/1, 0..3; any other scale gives 0/255, 0/255, 0/85/170/255. Byte 3 is left as it was.
void BuildPatternTable(int32_t scale, uint8_t table[64]);

}  // namespace dedovezir
