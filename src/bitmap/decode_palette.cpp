// Uncompressed 1-, 4- and 8-bit palette rows; the run-length forms are handed on.
#include "bitmap/bitmap_format.h"
#include "bitmap/decoders.h"
#include "bitmap/palette_table.h"
#include "bitmap/source_rows.h"

namespace dedovezir {
namespace {

// Index of pixel x within one source row.
using IndexOf = uint32_t (*)(const uint8_t* row, uint32_t x);

uint32_t Index1(const uint8_t* row, uint32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1u; }
uint32_t Index4(const uint8_t* row, uint32_t x) {
  // The even pixel of a byte is its high half.
  return (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
}
uint32_t Index8(const uint8_t* row, uint32_t x) { return row[x]; }

template <IndexOf indexOf>
bool DecodePlainRows(const DecoderSource& source, const DecoderTarget& target,
                     uint32_t bitsPerPixel, uint64_t sourceStride) {
  if (!PlainRowsInside(source, bitsPerPixel, sourceStride)) return false;
  PaletteTable palette;
  TabulatePalette(source, 1u << bitsPerPixel, palette);
  const uint32_t width = static_cast<uint32_t>(source.width);
  const uint8_t* rows = source.file + source.pixelOffset;
  for (int32_t r = 0; r < source.height; ++r) {
    // Formed per row: a step past the last row could leave the file's block.
    const uint8_t* row = rows + static_cast<size_t>(r) * static_cast<size_t>(sourceStride);
    // Top-down rows are stored bottom-up, as every later stage expects.
    const int32_t stored = source.topDown ? source.height - 1 - r : r;
    uint8_t* out = target.rows + static_cast<size_t>(stored) * target.stride;
    for (uint32_t x = 0; x < width; ++x, out += 3) {
      const uint8_t* entry = palette.bgr[indexOf(row, x)];
      out[0] = entry[0];
      out[1] = entry[1];
      out[2] = entry[2];
    }
  }
  return true;
}

}  // namespace

bool DecodePalette1(const DecoderSource& source, const DecoderTarget& target) {
  if (source.compression != bmp::BI_RGB) return false;
  return DecodePlainRows<Index1>(source, target, 1,
                                 bmp::Stride1(static_cast<uint32_t>(source.width)));
}

bool DecodePalette4(const DecoderSource& source, const DecoderTarget& target) {
  if (source.compression == bmp::BI_RLE4) return DecodeRle4(source, target);
  if (source.compression != bmp::BI_RGB) return false;
  return DecodePlainRows<Index4>(source, target, 4,
                                 bmp::Stride4(static_cast<uint32_t>(source.width)));
}

bool DecodePalette8(const DecoderSource& source, const DecoderTarget& target) {
  if (source.compression == bmp::BI_RLE8) return DecodeRle8(source, target);
  if (source.compression != bmp::BI_RGB) return false;
  return DecodePlainRows<Index8>(source, target, 8,
                                 bmp::Stride8(static_cast<uint32_t>(source.width)));
}

}  // namespace dedovezir
