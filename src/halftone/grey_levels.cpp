#include "halftone/grey_levels.h"

#include <cstddef>

#include "bitmap/bitmap_format.h"

namespace dedovezir {

void QuantizeGrey(int32_t width, int32_t height, uint8_t* pixels) {
  if (width <= 0 || height <= 0 || pixels == nullptr) return;
  const size_t sourceStride = bmp::Stride24(static_cast<uint32_t>(width));
  const size_t levelStride = bmp::Stride8(static_cast<uint32_t>(width));
  // Forward in place: a level byte lands at or before the first byte of its own pixel, so no
  // pixel is overwritten before it has been read.
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = pixels + static_cast<size_t>(y) * sourceStride;
    uint8_t* out = pixels + static_cast<size_t>(y) * levelStride;
    for (int32_t x = 0; x < width; ++x, in += 3) {
      const uint32_t blue = in[0];
      const uint32_t green = in[1];
      const uint32_t red = in[2];
      out[x] = static_cast<uint8_t>((38 * red + 75 * green + 14 * blue) >> 11);
    }
  }
}

}  // namespace dedovezir
