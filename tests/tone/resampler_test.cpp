#include <gtest/gtest.h>

#include <vector>

#include "bitmap/bitmap_format.h"
#include "support/block_result.h"
#include "support/noise.h"
#include "tone/resampler.h"

namespace dedovezir {
namespace {

// A source whose pixel (x, y) holds blue x, green y and red 0xAB, so each output pixel tells
// which source pixel it copies.
std::vector<uint8_t> CoordinateImage(int32_t width, int32_t height) {
  const size_t stride = bmp::Stride24(static_cast<uint32_t>(width));
  std::vector<uint8_t> rows(stride * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      rows[y * stride + 3 * x] = static_cast<uint8_t>(x);
      rows[y * stride + 3 * x + 1] = static_cast<uint8_t>(y);
      rows[y * stride + 3 * x + 2] = 0xAB;
    }
  }
  return rows;
}

struct Sampled {
  std::vector<uint8_t> bytes;  // header bytes, then rows
  int32_t width;
  uint32_t header;
  std::pair<int, int> At(int32_t x, int32_t y) const {
    const size_t at = header + y * bmp::Stride24(static_cast<uint32_t>(width)) + 3 * x;
    return {bytes[at], bytes[at + 1]};
  }
};

Sampled Resample(int32_t sw, int32_t sh, int32_t tw, int32_t th, uint32_t header = 54) {
  const std::vector<uint8_t> source = CoordinateImage(sw, sh);
  platform::OwnedBlock block = ResampleRgb24(sw, sh, tw, th, source.data(),
                                             bmp::Stride24(static_cast<uint32_t>(sw)), header)
                                   .Take();
  EXPECT_TRUE(block);
  EXPECT_FALSE(block.locked());
  EXPECT_EQ(block.size(), header + bmp::Stride24(static_cast<uint32_t>(tw)) * th);
  const uint8_t* data = block.Lock();
  return {std::vector<uint8_t>(data, data + block.size()), tw, header};
}

TEST(Resampler, ColumnsTakenInAnyRowButTheLast) {
  struct Case {
    int32_t from, to;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {5, 5, {1, 2, 3, 3, 4}},
      {10, 10, {1, 2, 3, 4, 5, 6, 6, 7, 8, 9}},
      {4, 2, {1, 3}},
      {6, 3, {1, 3, 4}},
      {2, 4, {1, 1, 1, 1}},
      {3, 6, {1, 1, 2, 2, 2, 2}},
      {3, 7, {1, 1, 1, 2, 2, 2, 2}},
      {1, 3, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Horizontally, with a tall source so row 0 is an inner row.
    const Sampled h = Resample(c.from, 8, c.to, 8);
    // Vertically, the same rule with rows.
    const Sampled v = Resample(8, c.from, 8, c.to);
    for (int32_t m = 0; m < c.to; ++m) {
      EXPECT_EQ(h.At(m, 0).first, c.columns[m]) << c.from << " -> " << c.to << " column " << m;
      EXPECT_EQ(v.At(0, m).second, c.columns[m]) << c.from << " -> " << c.to << " row " << m;
    }
  }
}

TEST(Resampler, SmallSquaresAtTheirOwnSize) {
  using P = std::pair<int, int>;
  const Sampled two = Resample(2, 2, 2, 2);
  EXPECT_EQ(two.At(0, 0), P(1, 1));
  EXPECT_EQ(two.At(1, 0), P(1, 0));
  EXPECT_EQ(two.At(0, 1), P(0, 1));
  EXPECT_EQ(two.At(1, 1), P(1, 1));

  const Sampled three = Resample(3, 3, 3, 3);
  const P expected[3][3] = {{{1, 1}, {2, 1}, {2, 0}},
                            {{1, 2}, {2, 2}, {2, 1}},
                            {{0, 2}, {1, 2}, {2, 2}}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(three.At(x, y), expected[y][x]) << x << "," << y;
  }
}

TEST(Resampler, OnePixelWideOrHighSourcesTakeColumnOrRowZero) {
  const Sampled wide = Resample(1, 4, 5, 4);
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(wide.At(x, 1).first, 0);
  const Sampled high = Resample(4, 1, 4, 6);
  for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(high.At(1, y).second, 0);
}

TEST(Resampler, HeaderAndRowPaddingStayZeroAndBytesAreCopiedUnchanged) {
  const Sampled s = Resample(7, 5, 5, 3);
  for (uint32_t i = 0; i < 54; ++i) EXPECT_EQ(s.bytes[i], 0) << i;
  const size_t stride = bmp::Stride24(5);
  for (int32_t y = 0; y < 3; ++y) {
    for (size_t i = 15; i < stride; ++i) EXPECT_EQ(s.bytes[54 + y * stride + i], 0);
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(s.bytes[54 + y * stride + 3 * x + 2], 0xAB);
  }
}

TEST(Resampler, RefusesAMissingSourceAndBlocksBeyond32Bits) {
  EXPECT_EQ(test::ResultCode(ResampleRgb24(1, 1, 1, 1, nullptr, 4, 54)), LOGOIMG_ERR_PARAM);
  const uint8_t pixel[4] = {1, 2, 3, 0};
  EXPECT_EQ(test::ResultCode(ResampleRgb24(1, 1, 40000, 40000, pixel, 4, 54)),
            LOGOIMG_ERR_MEMORY);
  EXPECT_EQ(test::ResultCode(ResampleRgb24(1, 1, INT32_MAX, 1, pixel, 4, 54)),
            LOGOIMG_ERR_MEMORY);
}

TEST(Resampler, StepBeyond32BitsKeepsItsLowBitsAndStaysInsideTheSource) {
  // 70000 / 1 x 65536 does not fit in 32 bits; with one target pixel only column 0 is used,
  // and with two the second column comes from the wrapped step.
  const int32_t width = 70000;
  const std::vector<uint8_t> row(bmp::Stride24(width), 7);
  platform::OwnedBlock one =
      ResampleRgb24(width, 1, 2, 1, row.data(), row.size(), 54).Take();
  ASSERT_TRUE(one);
  const uint8_t* data = one.Lock();
  EXPECT_EQ(data[54], 7);
  EXPECT_EQ(data[57], 7);
}

// A target no larger either way, resampled over its own source rows, equals the same
// resampling into a fresh block: at the source's own size (a few runs a row), shrunk by
// whole and odd factors (a run a pixel, copied pixel by pixel), and with the stride
// shrinking. Noise in every byte, the row padding included, which comes out zero.
TEST(Resampler, InPlaceEqualsAFreshBlock) {
  struct Case {
    int32_t sw, sh, tw, th;
  };
  const Case cases[] = {{1, 1, 1, 1},     {5, 4, 5, 4},     {10, 10, 10, 10}, {301, 7, 301, 7},
                        {300, 9, 150, 4}, {97, 13, 41, 13}, {64, 5, 63, 5},   {7, 200, 7, 3},
                        {130, 3, 129, 2}, {2, 2, 1, 1}};
  test::Noise noise(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th);
    ASSERT_TRUE(ResamplesInPlace(c.sw, c.sh, c.tw, c.th));
    const size_t stride = bmp::Stride24(static_cast<uint32_t>(c.sw));
    std::vector<uint8_t> image(54 + stride * c.sh);
    for (uint8_t& b : image) b = noise.Byte();
    bmp::WriteI32(image.data() + bmp::kBiWidth, c.sw);
    bmp::WriteI32(image.data() + bmp::kBiHeight, c.sh);
    platform::OwnedBlock fresh = ResampleImage(image.data(), c.tw, c.th).Take();
    ASSERT_TRUE(fresh);
    const uint8_t* expected = fresh.Lock();
    ASSERT_TRUE(ResampleImageInPlace(image.data(), c.tw, c.th));
    const size_t rows = bmp::Stride24(static_cast<uint32_t>(c.tw)) * c.th;
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 54, image.begin() + 54 + rows),
              std::vector<uint8_t>(expected + 54, expected + 54 + rows));
  }
}

TEST(Resampler, InPlaceOnlyForTargetsNoLargerEitherWay) {
  EXPECT_TRUE(ResamplesInPlace(5, 4, 5, 4));
  EXPECT_TRUE(ResamplesInPlace(5, 4, 1, 1));
  EXPECT_FALSE(ResamplesInPlace(5, 4, 6, 4));
  EXPECT_FALSE(ResamplesInPlace(5, 4, 5, 5));
  EXPECT_FALSE(ResamplesInPlace(5, 4, 0, 4));
  // Positions that could wrap are left to a fresh block.
  EXPECT_FALSE(ResamplesInPlace(70000, 1, 2, 1));
  std::vector<uint8_t> image(54 + 16 * 2, 0);
  bmp::WriteI32(image.data() + bmp::kBiWidth, 5);
  bmp::WriteI32(image.data() + bmp::kBiHeight, 2);
  const std::vector<uint8_t> before = image;
  EXPECT_FALSE(ResampleImageInPlace(image.data(), 6, 2));
  EXPECT_EQ(image, before);
}

}  // namespace
}  // namespace dedovezir
