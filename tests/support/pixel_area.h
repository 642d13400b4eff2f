// 24-bit pixel areas as the halftone stages take them, and the LevelImage they leave behind.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "support/bmp_builder.h"

namespace dedovezir::test {

struct PixelArea {
  int32_t width = 0;
  int32_t height = 0;
  size_t stride = 0;  // 3 x width + 3, two low bits cleared
  Bytes bytes;        // stride x height

  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }
};

// An area whose pixel (x, y) (y = stored row) is pixel(x, y); padding bytes are `fill`.
inline PixelArea MakeArea(int32_t width, int32_t height,
                          const std::function<Rgb(int32_t, int32_t)>& pixel, uint8_t fill = 0) {
  PixelArea area;
  area.width = width;
  area.height = height;
  area.stride = (3 * static_cast<size_t>(width) + 3) & ~size_t{3};
  area.bytes.assign(area.stride * static_cast<size_t>(height), fill);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const Rgb c = pixel(x, y);
      uint8_t* p = area.data() + y * area.stride + 3 * static_cast<size_t>(x);
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  }
  return area;
}

inline PixelArea UniformArea(int32_t width, int32_t height, Rgb colour) {
  return MakeArea(width, height, [colour](int32_t, int32_t) { return colour; });
}

// The LevelImage at the start of `bytes` (rows (width + 3) & ~3 apart), as rows of width values.
inline std::vector<std::vector<uint8_t>> LevelRows(const Bytes& bytes, int32_t width,
                                                   int32_t height) {
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  std::vector<std::vector<uint8_t>> rows;
  for (int32_t y = 0; y < height; ++y) {
    const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(y * stride);
    rows.emplace_back(start, start + width);
  }
  return rows;
}

}  // namespace dedovezir::test
