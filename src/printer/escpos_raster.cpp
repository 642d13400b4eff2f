#include "printer/stream_writers.h"

#include <algorithm>

namespace dedovezir::printer {
namespace {

// Some printers read only yL of GS v 0 and print the rest of the data as text, so no
// command carries more than 255 rows.
constexpr uint64_t kRasterBandRows = 255;
constexpr uint64_t kRasterHeaderBytes = 8;

}  // namespace

uint64_t RasterStreamSize(const DotImage& image) {
  const uint64_t bands = (uint64_t{image.height} + kRasterBandRows - 1) / kRasterBandRows;
  return bands * kRasterHeaderBytes + RowBytes(image.width) * image.height;
}

void WriteRaster(const DotImage& image, const EncodeOptions&, Stream& out) {
  const uint64_t rowBytes = RowBytes(image.width);
  for (uint64_t top = 0; top < image.height; top += kRasterBandRows) {
    const uint64_t rows = std::min<uint64_t>(kRasterBandRows, image.height - top);
    // GS v 0, m = 0 (normal size), x = bytes per row, y = rows.
    out.insert(out.end(), {0x1D, 0x76, 0x30, 0x00});
    PutU16(out, static_cast<uint32_t>(rowBytes));
    PutU16(out, static_cast<uint32_t>(rows));
    AppendRows(image.first, image.width, top, rows, out);
  }
}

}  // namespace dedovezir::printer
