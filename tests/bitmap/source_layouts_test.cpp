// Every uncompressed depth through the loader, for widths that exercise each row padding,
// bottom-up and top-down, behind every accepted information header size. The files are built
// here by a plain encoder with hand-counted strides; the picture must come out the same.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bitmap/decoder_harness.h"
#include "bitmap/load_source.h"

namespace dedovezir::test {
namespace {

constexpr int32_t kHeight = 3;

// Source row strides in bytes, counted by hand: bits x width up to a multiple of 32 bits.
size_t SourceStride(uint16_t bits, int32_t width) {
  static const std::map<std::pair<uint16_t, int32_t>, size_t> strides = {
      {{1, 3}, 4},   {{1, 5}, 4},   {{1, 10}, 4},  {{4, 3}, 4},   {{4, 5}, 4},
      {{4, 10}, 8},  {{8, 3}, 4},   {{8, 5}, 8},   {{8, 10}, 12}, {{16, 3}, 8},
      {{16, 5}, 12}, {{16, 10}, 20}, {{24, 3}, 12}, {{24, 5}, 16}, {{24, 10}, 32},
      {{32, 3}, 12}, {{32, 5}, 20}, {{32, 10}, 40}};
  return strides.at({bits, width});
}

// The stored pixel of (x, y) as an unsigned value of the depth's width, and the colour it
// stands for.
uint32_t SourceValue(uint16_t bits, int32_t x, int32_t y) {
  const auto u = static_cast<uint32_t>(x * 7 + y * 3 + 1);
  switch (bits) {
    case 1: return (x + y) & 1;
    case 4: return u & 0x0F;
    case 8: return (u * 37) & 0xFF;
    case 16: return ((u & 31) << 10) | (((u * 3) & 31) << 5) | ((u * 5 + 2) & 31);
    default: return (u * 0x01030507u) ^ 0x00A0B0C0u;  // 24 and 32: blue in the low byte
  }
}

Rgb ExpectedColor(uint16_t bits, uint32_t value, const std::vector<Rgb>& palette) {
  if (bits <= 8) return palette.at(value);
  if (bits == 16) {
    // Default 5-5-5 masks, each field scaled by 255 / 31.
    const auto scale = [](uint32_t field) { return static_cast<uint8_t>(field * 255 / 31); };
    return {scale(value & 31), scale((value >> 5) & 31), scale((value >> 10) & 31)};
  }
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16)};
}

// One row packed as the depth stores it; unused bits and the padding are set, to be ignored.
Bytes PackRow(uint16_t bits, int32_t width, int32_t y) {
  Bytes row(SourceStride(bits, width), 0xFF);
  if (bits < 8) {
    const int32_t perByte = 8 / bits;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t& byte = row[x / perByte];
      const int shift = 8 - bits * (x % perByte + 1);
      const uint8_t mask = static_cast<uint8_t>(((1u << bits) - 1) << shift);
      byte = static_cast<uint8_t>((byte & ~mask) | (SourceValue(bits, x, y) << shift));
    }
    return row;
  }
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t v = SourceValue(bits, x, y);
    for (int i = 0; i < bits / 8; ++i) row[x * (bits / 8) + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  return row;
}

using LayoutParam = std::tuple<uint16_t, int32_t, uint32_t, bool>;  // bits, width, biSize, top-down

class SourceLayoutTest : public ::testing::TestWithParam<LayoutParam> {
 protected:
  TempDir dir;
};

TEST_P(SourceLayoutTest, DecodesThePicture) {
  const auto [bits, width, infoSize, topDown] = GetParam();
  const std::vector<Rgb> palette =
      bits <= 8 ? DistinctPalette(size_t{1} << bits) : std::vector<Rgb>{};
  Bytes rows;
  for (int32_t i = 0; i < kHeight; ++i) {
    // A top-down file stores the top row (the last bottom-up row) first.
    const Bytes row = PackRow(bits, width, topDown ? kHeight - 1 - i : i);
    rows.insert(rows.end(), row.begin(), row.end());
  }
  BmpHeader h;
  h.width = width;
  h.height = topDown ? -kHeight : kHeight;
  h.bitCount = bits;
  h.infoSize = infoSize;
  const Loaded loaded = LoadSourceBytes(dir, MakeBmp(h, TableWithReserved(palette, 0xEE), rows));

  ASSERT_TRUE(loaded.ok()) << "status " << loaded.status;
  EXPECT_EQ(I32At(loaded.image, 18), width);
  EXPECT_EQ(I32At(loaded.image, 22), kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      EXPECT_EQ(PixelAt(loaded.image, x, y), ExpectedColor(bits, SourceValue(bits, x, y), palette))
          << "pixel " << x << " of row " << y;
    }
  }
}

std::string LayoutName(const ::testing::TestParamInfo<LayoutParam>& param) {
  const auto [bits, width, infoSize, topDown] = param.param;
  return "Bits" + std::to_string(bits) + "Width" + std::to_string(width) + "Header" +
         std::to_string(infoSize) + (topDown ? "TopDown" : "BottomUp");
}

INSTANTIATE_TEST_SUITE_P(AllDepths, SourceLayoutTest,
                         ::testing::Combine(::testing::Values<uint16_t>(1, 4, 8, 16, 24, 32),
                                            ::testing::Values(3, 5, 10),
                                            ::testing::Values(40u, 52u, 56u, 108u, 124u),
                                            ::testing::Bool()),
                         LayoutName);

// Run-length sources behind larger headers: the colour table follows the header whatever its
// size.
// "Bits4Header108": the depth and the information header's size.
std::string DepthAndHeaderName(
    const ::testing::TestParamInfo<std::tuple<uint16_t, uint32_t>>& param) {
  return "Bits" + std::to_string(std::get<0>(param.param)) + "Header" +
         std::to_string(std::get<1>(param.param));
}

class RunLengthHeaderTest : public ::testing::TestWithParam<std::tuple<uint16_t, uint32_t>> {
 protected:
  TempDir dir;
};

TEST_P(RunLengthHeaderTest, TableFollowsTheHeader) {
  const auto [bits, infoSize] = GetParam();
  const std::vector<Rgb> palette = DistinctPalette(size_t{1} << bits);
  BmpHeader h;
  h.width = 4;
  h.height = 2;
  h.bitCount = bits;
  h.compression = bits == 8 ? 1 : 2;
  h.infoSize = infoSize;
  // Two pixels of index 5 on the bottom row, then one of 6 starting the next.
  const Bytes stream = {0x02, 0x55, 0x00, 0x00, 0x01, 0x66, 0x00, 0x01};
  const Loaded loaded = LoadSourceBytes(dir, MakeBmp(h, ColorTable(palette), stream));
  ExpectBuiltImageOfSize(loaded, 4, 2);
  const uint8_t first = bits == 8 ? 0x55 : 5;
  const uint8_t second = bits == 8 ? 0x66 : 6;
  EXPECT_EQ(PixelAt(loaded.image, 0, 0), palette.at(first));
  EXPECT_EQ(PixelAt(loaded.image, 1, 0), palette.at(first));
  EXPECT_EQ(PixelAt(loaded.image, 2, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(loaded.image, 0, 1), palette.at(second));
}

INSTANTIATE_TEST_SUITE_P(Headers, RunLengthHeaderTest,
                         ::testing::Combine(::testing::Values<uint16_t>(4, 8),
                                            ::testing::Values(40u, 52u, 56u, 108u, 124u)),
                         DepthAndHeaderName);

// Bit-field masks are read at file byte 54 for every header size, so behind a larger header
// they lie inside it.
class BitFieldsHeaderTest : public ::testing::TestWithParam<std::tuple<uint16_t, uint32_t>> {
 protected:
  TempDir dir;
};

TEST_P(BitFieldsHeaderTest, MasksAtByte54) {
  const auto [bits, infoSize] = GetParam();
  BmpHeader h;
  h.width = 1;
  h.height = 1;
  h.bitCount = bits;
  h.compression = 3;
  h.infoSize = infoSize;
  // Red, green, blue masks swapped from the usual order: red in the lowest bits.
  const uint32_t masks[3] = {bits == 16 ? 0x001Fu : 0xFFu, bits == 16 ? 0x07E0u : 0xFF00u,
                             bits == 16 ? 0xF800u : 0xFF0000u};
  Bytes maskBytes;
  for (uint32_t m : masks) {
    for (int i = 0; i < 4; ++i) maskBytes.push_back(static_cast<uint8_t>(m >> (8 * i)));
  }
  const Bytes pixel = bits == 16 ? Bytes{0x1F, 0x00, 0x00, 0x00} : Bytes{0x11, 0x22, 0x33, 0x00};
  Bytes file = MakeBmp(h, infoSize == 40 ? maskBytes : Bytes{}, pixel);
  if (infoSize > 40) std::copy(maskBytes.begin(), maskBytes.end(), file.begin() + 54);
  const Loaded loaded = LoadSourceBytes(dir, file);
  ExpectBuiltImageOfSize(loaded, 1, 1);
  EXPECT_EQ(PixelAt(loaded.image, 0, 0), bits == 16 ? (Rgb{0, 0, 255}) : (Rgb{0x33, 0x22, 0x11}));
}

INSTANTIATE_TEST_SUITE_P(Headers, BitFieldsHeaderTest,
                         ::testing::Combine(::testing::Values<uint16_t>(16, 32),
                                            ::testing::Values(40u, 52u, 56u, 108u, 124u)),
                         DepthAndHeaderName);

}  // namespace
}  // namespace dedovezir::test
