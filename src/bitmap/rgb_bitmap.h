// Pictures that arrive as plain pixels (decoded PNG files, arrays and images of a host
// language) as the classic 24-bit bitmap file that every command reads. Inline, so that the
// modules beside the library (PNG, bindings) use it without linking its code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bitmap/bitmap_format.h"

namespace dedovezir {

// One colour channel over white: (c * a + 255 * (255 - a) + 127) / 255, rounded to nearest,
// so alpha 255 keeps c and alpha 0 gives white.
constexpr uint8_t OverWhite(uint8_t channel, uint8_t alpha) {
  return static_cast<uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Bytes of the bitmap file for width x height pixels: 54 header bytes and the padded rows.
// 0 when a side is 0 or above INT32_MAX, or the file would not fit the 32-bit bfSize.
inline uint32_t Rgb24FileSize(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return 0;
  const uint64_t total = bmp::kHeadersSize + bmp::Stride24(width) * height;
  return total > UINT32_MAX ? 0 : static_cast<uint32_t>(total);
}

// Writes that file into `out` (Rgb24FileSize bytes): a classic bottom-up 24-bit bitmap with
// no colour table, padding bytes zero. `pixels` holds the rows top row first, `rowBytes`
// apart, `channels` bytes per pixel: 3 for red, green, blue, or 4 with alpha after them,
// laid over white.
inline void WriteRgb24File(uint32_t width, uint32_t height, const uint8_t* pixels,
                           size_t rowBytes, int channels, uint8_t* out) {
  // A file header of its own: the signature "BM", reserved fields zero.
  const uint8_t fileHeader[bmp::kFileHeaderSize] = {'B', 'M'};
  std::memset(out, 0, bmp::kHeadersSize);
  bmp::WriteBuilt24Header(out, fileHeader, static_cast<int32_t>(width),
                          static_cast<int32_t>(height));
  const size_t stride = static_cast<size_t>(bmp::Stride24(width));
  // The given rows run top to bottom, bitmap rows bottom to top.
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = pixels + static_cast<size_t>(height - 1 - y) * rowBytes;
    uint8_t* row = out + bmp::kHeadersSize + y * stride;
    if (channels == 3) {
      // Opaque: OverWhite(c, 255) is c itself.
      for (uint32_t x = 0; x < width; ++x, in += 3, row += 3) {
        row[0] = in[2];  // blue
        row[1] = in[1];  // green
        row[2] = in[0];  // red
      }
    } else {
      for (uint32_t x = 0; x < width; ++x, in += 4, row += 3) {
        row[0] = OverWhite(in[2], in[3]);  // blue
        row[1] = OverWhite(in[1], in[3]);  // green
        row[2] = OverWhite(in[0], in[3]);  // red
      }
    }
    std::memset(row, 0, stride - 3 * size_t{width});
  }
}

}  // namespace dedovezir
