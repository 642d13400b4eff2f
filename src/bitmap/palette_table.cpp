#include "bitmap/palette_table.h"

#include <cstring>

namespace dedovezir {

void TabulatePalette(const DecoderSource& source, uint32_t count, PaletteTable& table) {
  std::memset(&table, 0, sizeof table);
  if (count > 256) count = 256;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = uint64_t{source.colorTableOffset} + 4 * uint64_t{i};
    if (at + 4 > source.fileSize) break;  // this entry and every later one lie past the end
    table.bgr[i][0] = source.file[at];
    table.bgr[i][1] = source.file[at + 1];
    table.bgr[i][2] = source.file[at + 2];
  }
}

}  // namespace dedovezir
