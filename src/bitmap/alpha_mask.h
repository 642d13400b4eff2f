// The alpha of 16- and 32-bit bitmaps whose header gives an alpha mask: BI_BITFIELDS with an
// information header of 56 bytes or more, the alpha mask at file byte 66 beside the colour
// masks at 54, 58 and 62. The loader decodes the colours of such a file and leaves its alpha
// alone, so the exports read every bitmap as opaque; a host that lays transparent pixels over
// white reads the alpha here. Nothing here trusts the header: every offset read is checked
// against the file's length.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace dedovezir {

// Where a file's alpha lies: the field of each pixel, and the rows that hold the pixels.
struct AlphaMask {
  uint32_t bitsPerPixel;  // 16 or 32
  uint32_t mask;          // within the pixel's bits, never zero
  uint32_t shift;         // zero bits below the mask's lowest set bit
  uint32_t maximum;       // mask >> shift: the field's value of a fully opaque pixel
  uint32_t pixelOffset;   // bfOffBits
  uint64_t stride;        // bytes from one stored row to the next
  int32_t width;          // biWidth, above 0
  int32_t height;         // |biHeight|, above 0
  bool topDown;           // the first stored row is the top one
};

// The file's alpha mask, or none: another depth or compression, an information header of
// fewer than 56 bytes, a mask without a bit inside the pixel, a width or height the loader
// refuses, or header fields beyond the end of the file.
std::optional<AlphaMask> FindAlphaMask(std::span<const uint8_t> file);

// The alpha of pixel `x` of stored row `row` (0 is the row at bfOffBits): the field scaled to
// 0 (transparent) .. 255 (opaque), rounded down. A pixel outside the picture, or whose bytes
// lie (even partly) beyond the end of the file, is opaque.
uint8_t AlphaAt(std::span<const uint8_t> file, const AlphaMask& alpha, uint32_t x, uint32_t row);

}  // namespace dedovezir
