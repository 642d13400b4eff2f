// PNG sources for the tool's tests: an opaque picture drawn by a function, through the tests'
// PNG writer (support/png_builder.h).
#pragma once

#include <cstdint>

#include "support/bmp_builder.h"
#include "support/png_builder.h"

namespace dedovezir::test {

// An 8-bit RGBA PNG, every pixel opaque, whose pixel (x, y), row 0 at the top, is pixel(x, y).
inline Bytes OpaquePng(uint32_t width, uint32_t height, Rgb (*pixel)(uint32_t, uint32_t)) {
  Bytes rgba;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const Rgb p = pixel(x, y);
      rgba.insert(rgba.end(), {p.r, p.g, p.b, 255});
    }
  }
  return MakeRgbaPng(width, height, rgba);
}

}  // namespace dedovezir::test
