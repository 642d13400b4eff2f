#include "halftone/ordered_dither.h"

#include "halftone/pattern_table.h"

namespace dedovezir {
namespace {

// Quantised blue (0/1), green (0/1) and red (0..3) of a byte v against the offset t of a
// matrix position.
uint8_t QuantiseHalfStep(int32_t v, int32_t t) {
  const int32_t s = v + (t >> 1);
  return static_cast<uint8_t>(s < 0 ? 0 : s > 255 ? 1 : s >> 7);
}
uint8_t QuantiseQuarterStep(int32_t v, int32_t t) {
  const int32_t s = v + (t >> 2);
  return static_cast<uint8_t>(s < 0 ? 0 : s > 255 ? 3 : s >> 6);
}

// For each matrix position and channel, what byte v adds to a pixel's code blue + 2 x green
// + 4 x red (0 .. 15); the code then names the pattern index.
struct DitherCodes {
  uint8_t blue[4][256];
  uint8_t green[4][256];
  uint8_t red[4][256];
};

void BuildDitherCodes(int32_t matrixRow, const uint8_t (*maps)[256], DitherCodes& codes) {
  for (int32_t column = 0; column < 4; ++column) {
    const int32_t t = static_cast<int32_t>(DitherMatrix[matrixRow][column]) - 128;
    for (int32_t v = 0; v < 256; ++v) {
      const int32_t blue = maps != nullptr ? maps[0][v] : v;
      const int32_t green = maps != nullptr ? maps[1][v] : v;
      const int32_t red = maps != nullptr ? maps[2][v] : v;
      codes.blue[column][v] = QuantiseHalfStep(blue, t);
      codes.green[column][v] = static_cast<uint8_t>(QuantiseHalfStep(green, t) << 1);
      codes.red[column][v] = static_cast<uint8_t>(QuantiseQuarterStep(red, t) << 2);
    }
  }
}

// The pattern index of each code: the first scale-1 table entry holding its three steps.
void BuildCodeIndex(uint8_t index[16]) {
  uint8_t table[64] = {};
  BuildPatternTable(1, table);
  for (uint8_t k = 16; k-- > 0;) {
    const uint8_t* entry = table + 4 * k;
    index[entry[0] | entry[1] << 1 | entry[2] << 2] = k;
  }
}

}  // namespace

void OrderedDither(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
                   size_t stride, const uint8_t (*channelMaps)[256]) {
  if (width <= 0 || height <= 0) return;
  uint8_t index[16] = {};
  BuildCodeIndex(index);
  DitherCodes codes[4];
  for (int32_t r = 0; r < 4; ++r) BuildDitherCodes(r, channelMaps, codes[r]);

  // One pass: each pixel is quantised and replaced by its index at once. Level byte x of row
  // y lies at or before the first byte of pixel x of that row and after every byte of the
  // pixels before it, so in place no pixel is overwritten before it has been read.
  const size_t levelStride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  const size_t pixels = static_cast<size_t>(width);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = source + static_cast<size_t>(y) * stride;
    uint8_t* out = destination + static_cast<size_t>(y) * levelStride;
    const DitherCodes& c = codes[y & 3];
    size_t x = 0;
    for (; x + 4 <= pixels; x += 4, in += 12) {
      const uint8_t i0 = index[c.blue[0][in[0]] | c.green[0][in[1]] | c.red[0][in[2]]];
      const uint8_t i1 = index[c.blue[1][in[3]] | c.green[1][in[4]] | c.red[1][in[5]]];
      const uint8_t i2 = index[c.blue[2][in[6]] | c.green[2][in[7]] | c.red[2][in[8]]];
      const uint8_t i3 = index[c.blue[3][in[9]] | c.green[3][in[10]] | c.red[3][in[11]]];
      out[x] = i0;
      out[x + 1] = i1;
      out[x + 2] = i2;
      out[x + 3] = i3;
    }
    for (size_t p = 0; x < pixels; ++x, ++p, in += 3) {
      out[x] = index[c.blue[p][in[0]] | c.green[p][in[1]] | c.red[p][in[2]]];
    }
  }
}

void OrderedDither(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
                   size_t stride) {
  OrderedDither(source, destination, height, width, stride, nullptr);
}

}  // namespace dedovezir
