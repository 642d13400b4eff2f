// Pictures that arrive as plain pixels (decoded PNG files, arrays and images of a host
// language) as the classic 24-bit bitmap file that every command reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

// One colour channel over white: (c * a + 255 * (255 - a) + 127) / 255, rounded to nearest,
// so alpha 255 keeps c and alpha 0 gives white.
constexpr uint8_t OverWhite(uint8_t channel, uint8_t alpha) {
  return static_cast<uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Bytes of the bitmap file for width x height pixels: 54 header bytes and the padded rows.
// 0 when a side is 0 or above INT32_MAX, or the file would not fit the 32-bit bfSize.
uint32_t Rgb24FileSize(uint64_t width, uint64_t height);

// Writes that file into `out` (Rgb24FileSize bytes): a classic bottom-up 24-bit bitmap with
// no colour table, padding bytes zero. `pixels` holds the rows top row first, `rowBytes`
// apart, `channels` bytes per pixel: 3 for red, green, blue, or 4 with alpha after them,
// laid over white.
void WriteRgb24File(uint32_t width, uint32_t height, const uint8_t* pixels, size_t rowBytes,
                    int channels, uint8_t* out);

}  // namespace dedovezir
