// 16- and 32-bit bitmaps with colour and alpha masks inside their information header (bytes
// 54 to 69), for the tests of their alpha.
#pragma once

#include <cstdint>
#include <functional>

#include "support/bmp_builder.h"

namespace dedovezir::test {

struct AlphaLayout {
  uint16_t bits = 32;
  uint32_t compression = 3;  // BI_BITFIELDS
  uint32_t infoSize = 56;
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};  // red, green, blue, alpha
  bool topDown = false;
};

// width x height pixels; value(x, top) is the stored value of the pixel in column x of picture
// row `top` (0 = the top row, whichever way the rows are stored).
inline Bytes MakeAlphaBmp(const AlphaLayout& layout, int32_t width, int32_t height,
                          const std::function<uint32_t(int32_t, int32_t)>& value) {
  BmpHeader header;
  header.width = width;
  header.height = layout.topDown ? -height : height;
  header.bitCount = layout.bits;
  header.compression = layout.compression;
  header.infoSize = layout.infoSize;
  const size_t pixelBytes = layout.bits / 8;
  const size_t stride = (pixelBytes * static_cast<size_t>(width) + 3) & ~size_t{3};
  Bytes rows(stride * static_cast<size_t>(height), 0);
  for (int32_t stored = 0; stored < height; ++stored) {
    const int32_t top = layout.topDown ? stored : height - 1 - stored;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t v = value(x, top);
      for (size_t i = 0; i < pixelBytes; ++i) {
        rows[static_cast<size_t>(stored) * stride + pixelBytes * static_cast<size_t>(x) + i] =
            static_cast<uint8_t>(v >> (8 * i));
      }
    }
  }
  // A 40-byte header is followed by the three colour masks; a larger one holds them.
  Bytes between;
  if (layout.infoSize == 40 && layout.compression == 3) {
    for (int m = 0; m < 3; ++m) {
      for (int i = 0; i < 4; ++i) between.push_back(static_cast<uint8_t>(layout.masks[m] >> (8 * i)));
    }
  }
  Bytes file = MakeBmp(header, between, rows);
  // The alpha mask lies inside an information header of 56 bytes or more.
  for (int m = 0; m < 4; ++m) {
    const size_t at = 54 + 4 * static_cast<size_t>(m);
    if (layout.infoSize == 40 || at + 4 > 14 + size_t{layout.infoSize}) break;
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(layout.masks[m] >> (8 * i));
  }
  return file;
}

}  // namespace dedovezir::test
