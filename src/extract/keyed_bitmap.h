#pragma once

#include <cstdint>

#include "platform/block_result.h"

namespace dedovezir {

// The output the keys make: its size, its form and the key colours.
struct KeyedForm {
  int32_t width;
  int32_t height;
  bool oneBit;             // 1-bit with a two-entry colour table, else 8-bit with 256 entries
  int32_t colorCount;      // keys given; in the 8-bit form also the index of unmatched pixels
  const uint32_t* colors;  // colorCount key colours, 0x00BBGGRR
};

// Compares every pixel of the locked 24-bit bitmap `image` (54-byte header whose biWidth,
// biHeight and bfOffBits describe its rows) with the key colours and returns the unlocked
// output file image, or MemoryError (ParamError for arguments no command passes).
BlockResult BuildKeyedBitmap(const KeyedForm& form, const uint8_t* image);

}  // namespace dedovezir
