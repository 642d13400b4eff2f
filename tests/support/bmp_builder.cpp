/*
 * Assembles bitmap files byte by byte and reads values back at given offsets. Make24 lays out
 * padded BGR rows and hands them to MakeBmp, which adds the headers and derives the offset and
 * size fields; PixelAt repeats the same row arithmetic. Multi-byte values are little-endian on
 * every host because they are shifted one byte at a time.
 */
#include "support/bmp_builder.h"

namespace dedovezir::test {
namespace {
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

// infoSize must be at least 36, as header fields are written up to byte 49.
Bytes MakeBmp(const BmpHeader& h, const Bytes& between, const Bytes& pixels) {
  Bytes file(14 + h.infoSize, 0);
  Put16(file, 0, h.type);
  Put16(file, 6, h.reserved1);
  Put16(file, 8, h.reserved2);
  Put32(file, 14, h.infoSize);
  Put32(file, 18, static_cast<uint32_t>(h.width));
  Put32(file, 22, static_cast<uint32_t>(h.height));
  Put16(file, 26, 1);
  Put16(file, 28, h.bitCount);
  Put32(file, 30, h.compression);
  Put32(file, 34, static_cast<uint32_t>(pixels.size()));
  Put32(file, 38, h.xPels);
  Put32(file, 42, h.yPels);
  Put32(file, 46, h.clrUsed);
  file.insert(file.end(), between.begin(), between.end());
  // The pixel offset is the size at this moment, so this runs after `between` and before the
  // pixels go in: a two-entry table gives 14 + 40 + 8 = 62.
  Put32(file, 10, static_cast<uint32_t>(file.size()));
  file.insert(file.end(), pixels.begin(), pixels.end());
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  return file;
}

Bytes Make24(int32_t width, int32_t height, const std::function<Rgb(int32_t, int32_t)>& pixel,
             const BmpHeader& extra) {
  BmpHeader h = extra;
  h.width = width;
  h.height = height;
  h.bitCount = 24;
  // Rows round up to a multiple of 4: width 5 needs 15 bytes and takes 16.
  const size_t stride = (3 * static_cast<size_t>(width) + 3) & ~size_t{3};
  Bytes rows(stride * static_cast<size_t>(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const Rgb c = pixel(x, y);
      uint8_t* p = &rows[y * stride + 3 * static_cast<size_t>(x)];
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  }
  return MakeBmp(h, {}, rows);
}

Rgb PixelAt(const Bytes& file, int32_t x, int32_t y) {
  const int32_t width = I32At(file, 18);
  const size_t stride = (3 * static_cast<size_t>(width) + 3) & ~size_t{3};
  // Right only for a 40-byte info header with nothing between it and the pixels (14 + 40 = 54).
  const size_t at = 54 + y * stride + 3 * static_cast<size_t>(x);
  return {file.at(at), file.at(at + 1), file.at(at + 2)};
}

uint16_t U16At(const Bytes& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
uint32_t U32At(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b.at(at)) | (static_cast<uint32_t>(b.at(at + 1)) << 8) |
         (static_cast<uint32_t>(b.at(at + 2)) << 16) | (static_cast<uint32_t>(b.at(at + 3)) << 24);
}
int32_t I32At(const Bytes& b, size_t at) { return static_cast<int32_t>(U32At(b, at)); }

Bytes ColorTable(const std::vector<Rgb>& entries) {
  Bytes table;
  for (const Rgb& e : entries) table.insert(table.end(), {e.b, e.g, e.r, 0});
  return table;
}

}  // namespace dedovezir::test
