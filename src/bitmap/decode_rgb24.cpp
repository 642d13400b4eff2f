/*
 * Copies uncompressed 24-bit rows into a new block, turning top-down pictures over. The rows must
 * already be known to lie inside the file, as only the compression is tested here.
 */
#include <cstring>

#include "bitmap/bitmap_format.h"
#include "bitmap/decoders.h"

namespace dedovezir {

bool DecodeRgb24(const DecoderSource& source, const DecoderTarget& target) {
  if (source.compression != bmp::BI_RGB) return false;
  const size_t sourceStride = static_cast<size_t>(bmp::Stride24(static_cast<uint32_t>(source.width)));
  // Padding is left out: width 3 copies 9 of 12 bytes.
  const size_t rowBytes = 3 * static_cast<size_t>(source.width);
  const uint8_t* rows = source.file + source.pixelOffset;
  for (int32_t r = 0; r < source.height; ++r) {
    // Top-down rows are stored bottom-up, as every later stage expects.
    const int32_t stored = source.topDown ? source.height - 1 - r : r;
    std::memcpy(target.rows + static_cast<size_t>(stored) * target.stride,
                rows + static_cast<size_t>(r) * sourceStride, rowBytes);
  }
  return true;
}

}  // namespace dedovezir
