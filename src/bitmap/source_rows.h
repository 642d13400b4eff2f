// How many bytes uncompressed source rows need, for the loader's refusal and the decoders' own
// guard.
#pragma once

#include <cstdint>

#include "bitmap/decoders.h"

namespace dedovezir {

// Every row but the last takes its whole stride; the last needs only its pixels, since its
// padding may be missing at the end of a file. The widths and heights of a header (below
// 2^31) and a stride of at most 32 bits per pixel keep this below 2^64.
inline uint64_t PlainRowBytes(uint32_t bitsPerPixel, uint64_t width, uint64_t height,
                              uint64_t stride) {
  if (height == 0) return 0;
  return stride * (height - 1) + (uint64_t{bitsPerPixel} * width + 7) / 8;
}

// True when the rows from source.pixelOffset lie wholly inside the file.
inline bool PlainRowsInside(const DecoderSource& source, uint32_t bitsPerPixel, uint64_t stride) {
  if (source.width <= 0 || source.height <= 0 || source.pixelOffset > source.fileSize) {
    return false;
  }
  const uint64_t needed = PlainRowBytes(bitsPerPixel, static_cast<uint64_t>(source.width),
                                        static_cast<uint64_t>(source.height), stride);
  return needed <= uint64_t{source.fileSize} - source.pixelOffset;
}

}  // namespace dedovezir
