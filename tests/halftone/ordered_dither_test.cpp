#include "halftone/ordered_dither.h"

#include <gtest/gtest.h>

#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/pixel_area.h"

namespace dedovezir {
namespace {

using test::LevelRows;
using test::PixelArea;
using test::Rgb;
using Rows = std::vector<std::vector<uint8_t>>;

Rows Dither(const PixelArea& source) {
  PixelArea destination = source;
  std::fill(destination.bytes.begin(), destination.bytes.end(), 0);
  EXPECT_EQ(OrderedDither(source.data(), destination.data(), source.height, source.width,
                          source.stride),
            1);
  return LevelRows(destination.bytes, source.width, source.height);
}

struct UniformCase {
  const char* name;
  Rgb colour;
  uint8_t even;  // value at (0, 0), (1, 1), ...
  uint8_t odd;   // value at (1, 0), (0, 1), ...
};

class OrderedDitherUniformTest : public ::testing::TestWithParam<UniformCase> {};

TEST_P(OrderedDitherUniformTest, GivesCheckerboardOfTwoPatterns) {
  const UniformCase& c = GetParam();
  const Rows rows = Dither(test::UniformArea(9, 6, c.colour));
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 9; ++x) {
      EXPECT_EQ(rows[y][x], (x + y) % 2 == 0 ? c.even : c.odd) << "x " << x << " y " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Colours, OrderedDitherUniformTest,
    ::testing::Values(UniformCase{"grey64", {64, 64, 64}, 0, 2},
                      UniformCase{"grey128", {128, 128, 128}, 2, 13},
                      UniformCase{"grey192", {192, 192, 192}, 13, 15},
                      UniformCase{"white", {255, 255, 255}, 15, 15},
                      UniformCase{"black", {0, 0, 0}, 0, 0},
                      UniformCase{"blue", {255, 0, 0}, 1, 1},
                      UniformCase{"green", {0, 255, 0}, 4, 4},
                      UniformCase{"red", {0, 0, 255}, 9, 9}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OrderedDitherTest, FirstStoredRowUsesMatrixRowZero) {
  // Grey 128: matrix row 0 starts with 0 (pattern 2), row 1 with 192 (pattern 13).
  const Rows rows = Dither(test::UniformArea(4, 2, {128, 128, 128}));
  EXPECT_EQ(rows[0], (std::vector<uint8_t>{2, 13, 2, 13}));
  EXPECT_EQ(rows[1], (std::vector<uint8_t>{13, 2, 13, 2}));
}

// Reference: a channel is quantised by comparing 2 v + M (blue, green) or 4 v + M (red)
// with fixed bounds, and the steps are looked up in the pattern index table.
uint8_t ReferenceIndex(Rgb c, int32_t m) {
  static constexpr uint8_t kIndex[2][2][4] = {{{0, 2, 5, 9}, {4, 8, 12, 14}},
                                              {{1, 3, 7, 11}, {6, 10, 13, 15}}};
  const int blue = 2 * c.b + m >= 384;
  const int green = 2 * c.g + m >= 384;
  const int red4 = 4 * c.r + m;
  const int red = (red4 >= 384) + (red4 >= 640) + (red4 >= 896);
  return kIndex[blue][green][red];
}

TEST(OrderedDitherTest, EveryValueAtEveryMatrixPositionMatchesReference) {
  static constexpr int32_t kMatrix[4][4] = {
      {0, 128, 32, 160}, {192, 64, 224, 96}, {48, 176, 16, 144}, {240, 112, 208, 80}};
  // Each value 0..255 appears in every column phase (x / 4) and every row phase.
  auto pixel = [](int32_t x, int32_t y) {
    const int v = x / 4;
    return Rgb{static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v),
               static_cast<uint8_t>((7 * v + 3 * y) & 255)};
  };
  const int32_t width = 1024;
  const int32_t height = 6;
  const Rows rows = Dither(test::MakeArea(width, height, pixel));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      ASSERT_EQ(rows[y][x], ReferenceIndex(pixel(x, y), kMatrix[y % 4][x % 4]))
          << "x " << x << " y " << y;
    }
  }
}

TEST(OrderedDitherTest, RowsOfOddWidthUseTheirOwnStrides) {
  // Width 5: pixel rows 16 bytes apart, level rows 8 apart.
  auto pixel = [](int32_t x, int32_t y) {
    return (x + y) % 3 == 0 ? Rgb{255, 255, 255} : Rgb{0, 0, 255};
  };
  const Rows rows = Dither(test::MakeArea(5, 3, pixel));
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(rows[y][x], (x + y) % 3 == 0 ? 15 : 9);
  }
}

class OrderedDitherFaultTest : public ::testing::TestWithParam<fault::Point> {
 protected:
  void TearDown() override { fault::Reset(); }
};

TEST_P(OrderedDitherFaultTest, ScratchFailureWritesNothing) {
  const PixelArea source = test::UniformArea(6, 3, {128, 128, 128});
  PixelArea destination = test::UniformArea(6, 3, {0xAB, 0xAB, 0xAB});
  const test::Bytes before = destination.bytes;
  const test::BlockBalance balance;
  fault::Reset();
  fault::FailNth(GetParam(), 1);
  EXPECT_EQ(OrderedDither(source.data(), destination.data(), 3, 6, source.stride), 0);
  EXPECT_EQ(destination.bytes, before);
  EXPECT_TRUE(balance.Balanced());
}

INSTANTIATE_TEST_SUITE_P(Points, OrderedDitherFaultTest,
                         ::testing::Values(fault::Point::Allocate, fault::Point::Lock));

}  // namespace
}  // namespace dedovezir
