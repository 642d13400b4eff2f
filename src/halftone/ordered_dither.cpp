#include "halftone/ordered_dither.h"

#include <cstring>

#include "halftone/pattern_table.h"
#include "platform/memory_block.h"

namespace dedovezir {

int32_t OrderedDither(const uint8_t* source, uint8_t* destination, int32_t height,
                      int32_t width, size_t stride) {
  const uint64_t pixels = width > 0 ? static_cast<uint64_t>(width) : 0;
  const size_t rowBytes = static_cast<size_t>(3 * pixels);
  platform::OwnedBlock scratch = platform::OwnedBlock::Allocate(3 * pixels);
  if (!scratch) return 0;
  uint8_t* row = scratch.Lock();
  if (row == nullptr) return 0;

  // Quantise each channel against the matrix: blue and green to 0/1, red to 0..3. The row
  // is read from a copy so that source and destination may be the same area.
  for (int32_t y = 0; y < height; ++y) {
    const size_t rowStart = static_cast<size_t>(y) * stride;
    std::memcpy(row, source + rowStart, rowBytes);
    uint8_t* out = destination + rowStart;
    const uint8_t* matrixRow = DitherMatrix[y & 3];
    for (int32_t x = 0; x < width; ++x) {
      const int32_t t = static_cast<int32_t>(matrixRow[x & 3]) - 128;
      const uint8_t* in = row + 3 * static_cast<size_t>(x);
      const int32_t half = t >> 1;
      const int32_t quarter = t >> 2;
      const int32_t blue = in[0] + half;
      const int32_t green = in[1] + half;
      const int32_t red = in[2] + quarter;
      uint8_t* q = out + 3 * static_cast<size_t>(x);
      q[0] = static_cast<uint8_t>(blue < 0 ? 0 : blue > 255 ? 1 : blue >> 7);
      q[1] = static_cast<uint8_t>(green < 0 ? 0 : green > 255 ? 1 : green >> 7);
      q[2] = static_cast<uint8_t>(red < 0 ? 0 : red > 255 ? 3 : red >> 6);
    }
  }
  scratch.Reset();

  uint8_t table[64] = {};
  BuildPatternTable(1, table);

  // Replace each quantised pixel by the index of its pattern, in place: level byte x of row y
  // lies before quantised pixel x + 1 of that row, so no pixel is overwritten unread.
  const size_t levelStride = static_cast<size_t>((pixels + 3) & ~uint64_t{3});
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* quantised = destination + static_cast<size_t>(y) * stride;
    uint8_t* levels = destination + static_cast<size_t>(y) * levelStride;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* q = quantised + 3 * static_cast<size_t>(x);
      uint8_t index = 0;
      for (uint8_t k = 0; k < 16; ++k) {
        const uint8_t* entry = table + 4 * k;
        if (entry[0] == q[0] && entry[1] == q[1] && entry[2] == q[2]) {
          index = k;
          break;
        }
      }
      levels[x] = index;
    }
  }
  return 1;
}

}  // namespace dedovezir
