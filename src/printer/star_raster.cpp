// Star raster mode: ESC * r A enters it, every dot row is b nL nH + the row's bytes, and
// ESC * r B leaves it. A 1 bit prints.
#include "printer/stream_writers.h"

namespace dedovezir::printer {
namespace {

constexpr uint64_t kFrameBytes = 4 + 4;  // ESC * r A, ESC * r B
constexpr uint64_t kRowHeadBytes = 3;    // b nL nH

}  // namespace

uint64_t StarRasterStreamSize(const DotImage& image, const EncodeOptions&) {
  return kFrameBytes + uint64_t{image.height} * (kRowHeadBytes + RowBytes(image.width));
}

void WriteStarRaster(const DotImage& image, const EncodeOptions&, Stream& out) {
  const uint64_t rowBytes = RowBytes(image.width);
  out.insert(out.end(), {0x1B, 0x2A, 0x72, 0x41});
  for (uint64_t y = 0; y < image.height; ++y) {
    out.push_back(0x62);
    PutU16(out, static_cast<uint32_t>(rowBytes));
    AppendRows(image.first, image.width, y, 1, out);
  }
  out.insert(out.end(), {0x1B, 0x2A, 0x72, 0x42});
}

}  // namespace dedovezir::printer
