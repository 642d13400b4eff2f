// A source's colour table, looked up once per decode so that pixels need no bounds check.
#pragma once

#include <cstdint>

#include "bitmap/decoders.h"

namespace dedovezir {

// Blue, green, red of every index a byte can hold.
struct PaletteTable {
  uint8_t bgr[256][3];
};

// Entries 0 to count - 1 (at most 256) from the colour table at source.colorTableOffset, four
// bytes each. An entry not wholly inside the file, reserved byte included, is black, as are
// the entries from count on.
void TabulatePalette(const DecoderSource& source, uint32_t count, PaletteTable& table);

}  // namespace dedovezir
