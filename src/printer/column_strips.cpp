// The two column formats: ESC/POS ESC * and Star line mode ESC X. Both print strips of 24
// dot rows, three bytes per dot column, the top dot in the most significant bit of the first.
#include "printer/stream_writers.h"

#include <algorithm>

namespace dedovezir::printer {
namespace {

constexpr uint64_t kStripRows = 24;

uint64_t StripCount(const DotImage& image) {
  return (uint64_t{image.height} + kStripRows - 1) / kStripRows;
}

// The 3 x width bytes of the strip whose top row is `top`; rows below the picture are blank.
void AppendStrip(const DotImage& image, uint64_t top, Stream& out) {
  const uint64_t rowBytes = RowBytes(image.width);
  const uint64_t rows = std::min<uint64_t>(kStripRows, image.height - top);
  const size_t start = out.size();
  out.resize(start + 3 * size_t{image.width}, 0);
  for (uint64_t r = 0; r < rows; ++r) {
    const uint8_t bit = static_cast<uint8_t>(0x80u >> (r % 8));
    uint8_t* column = out.data() + start + r / 8;
    for (uint64_t x = 0; x < image.width; ++x, column += 3) {
      if (DotAt(image.first, rowBytes, x, top + r)) *column |= bit;
    }
  }
}

// ESC 3 24 / ESC * 33 / LF / ESC 2, and ESC 0 / ESC X / LF CR / ESC z 1.
constexpr uint64_t kEscPosFrameBytes = 3 + 2;
constexpr uint64_t kEscPosStripFrameBytes = 5 + 1;
constexpr uint64_t kStarFrameBytes = 2 + 3;
constexpr uint64_t kStarStripFrameBytes = 4 + 2;

}  // namespace

uint64_t EscPosColumnStreamSize(const DotImage& image, const EncodeOptions&) {
  return kEscPosFrameBytes +
         StripCount(image) * (kEscPosStripFrameBytes + 3 * uint64_t{image.width});
}

uint64_t StarLineStreamSize(const DotImage& image, const EncodeOptions&) {
  return kStarFrameBytes + StripCount(image) * (kStarStripFrameBytes + 3 * uint64_t{image.width});
}

void WriteEscPosColumns(const DotImage& image, const EncodeOptions&, Stream& out) {
  // Line spacing of 24 motion units, so that the strips join up where a unit is one dot.
  out.insert(out.end(), {0x1B, 0x33, 0x18});
  for (uint64_t top = 0; top < image.height; top += kStripRows) {
    // ESC * m = 33: 24-dot double density, n = dot columns.
    out.insert(out.end(), {0x1B, 0x2A, 0x21});
    PutU16(out, image.width);
    AppendStrip(image, top, out);
    out.push_back(0x0A);
  }
  out.insert(out.end(), {0x1B, 0x32});  // default line spacing
}

void WriteStarLine(const DotImage& image, const EncodeOptions&, Stream& out) {
  out.insert(out.end(), {0x1B, 0x30});  // ESC 0: the line spacing at which 24-dot strips join
  for (uint64_t top = 0; top < image.height; top += kStripRows) {
    out.insert(out.end(), {0x1B, 0x58});  // ESC X: 24-dot column graphics, n = dot columns
    PutU16(out, image.width);
    AppendStrip(image, top, out);
    out.insert(out.end(), {0x0A, 0x0D});
  }
  out.insert(out.end(), {0x1B, 0x7A, 0x01});  // ESC z 1: back to the default line spacing
}

}  // namespace dedovezir::printer
