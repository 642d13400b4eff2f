#include "printer/stream_writers.h"

#include <algorithm>

namespace dedovezir::printer {
namespace {

// Some printers read only yL of GS v 0 and print the rest of the data as text, so no
// command carries more than 255 rows (EncodeOptions::bandRows, fewer for printers with a
// smaller buffer).
constexpr uint64_t kRasterHeaderBytes = 8;

}  // namespace

uint64_t RasterStreamSize(const DotImage& image, const EncodeOptions& options) {
  const uint64_t bandRows = options.bandRows;
  const uint64_t bands = (uint64_t{image.height} + bandRows - 1) / bandRows;
  return bands * kRasterHeaderBytes + RowBytes(image.width) * image.height;
}

void WriteRaster(const DotImage& image, const EncodeOptions& options, Stream& out) {
  const uint64_t rowBytes = RowBytes(image.width);
  const uint64_t bandRows = options.bandRows;
  for (uint64_t top = 0; top < image.height; top += bandRows) {
    const uint64_t rows = std::min<uint64_t>(bandRows, image.height - top);
    // GS v 0, m = 0 (normal size), x = bytes per row, y = rows.
    out.insert(out.end(), {0x1D, 0x76, 0x30, 0x00});
    PutU16(out, static_cast<uint32_t>(rowBytes));
    PutU16(out, static_cast<uint32_t>(rows));
    AppendRows(image.first, image.width, top, rows, out);
  }
}

}  // namespace dedovezir::printer
