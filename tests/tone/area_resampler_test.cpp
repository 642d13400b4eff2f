// Resampling that blends: area averages down, bilinear up, flat colours kept at any size.
#include "tone/area_resampler.h"

#include <gtest/gtest.h>

#include <vector>

#include "bitmap/bitmap_format.h"
#include "support/block_result.h"
#include "support/pixel_area.h"

namespace dedovezir {
namespace {

using test::PixelArea;

// Prefills the target with 0xEE so that a byte the resampler leaves unwritten shows up, in the
// padding as well as in the pixels. The caller supplies the scratch buffer, and its size depends
// on both the source and the target dimensions.
PixelArea Resampled(const PixelArea& from, int32_t width, int32_t height) {
  PixelArea to;
  to.width = width;
  to.height = height;
  to.stride = static_cast<size_t>(bmp::Stride24(static_cast<uint32_t>(width)));
  to.bytes.assign(to.stride * static_cast<size_t>(height), 0xEE);
  std::vector<uint8_t> scratch(static_cast<size_t>(
      ResampleAreaScratchBytes(from.width, from.height, width, height)));
  ResampleAreaRows(from.width, from.height, from.data(), from.stride, width, height, to.data(),
                   scratch.data());
  return to;
}

// Rows are counted in storage order, stride bytes apart, and the channels run blue, green, red as
// in Rgb.
uint8_t At(const PixelArea& a, int32_t x, int32_t y, int32_t channel) {
  return a.bytes[static_cast<size_t>(y) * a.stride + 3 * static_cast<size_t>(x) + channel];
}

TEST(AreaResampler, SmallerIsTheAreaAverage) {
  // 4 x 2 to 2 x 1: each target pixel the mean of a 2 x 2 square.
  const uint8_t values[2][4] = {{0, 100, 200, 201}, {50, 30, 255, 0}};
  // The second channel falls as the first rises, so its mean mirrors the first: 255 - 45 = 210.
  // The third is constant and must come through unchanged.
  const PixelArea from = test::MakeArea(4, 2, [&](int32_t x, int32_t y) {
    const uint8_t v = values[y][x];
    return test::Rgb{v, static_cast<uint8_t>(255 - v), 7};
  });
  const PixelArea to = Resampled(from, 2, 1);
  EXPECT_EQ(At(to, 0, 0, 0), 45);   // (0 + 100 + 50 + 30) / 4
  EXPECT_EQ(At(to, 1, 0, 0), 164);  // (200 + 201 + 255 + 0) / 4 = 164
  EXPECT_EQ(At(to, 0, 0, 1), 210);
  EXPECT_EQ(At(to, 1, 0, 2), 7);
  // Two pixels fill 6 of the row's 8 bytes, so the 0xEE set by Resampled must have been
  // overwritten with zero here.
  EXPECT_EQ(to.bytes[6], 0);  // the row's padding
  // 3 to 2 across: the middle pixel counts half for each.
  const PixelArea three = test::MakeArea(3, 1, [](int32_t x, int32_t) {
    return test::Rgb{static_cast<uint8_t>(x == 1 ? 90 : 0), 0, 0};
  });
  const PixelArea two = Resampled(three, 2, 1);
  EXPECT_EQ(At(two, 0, 0, 0), 30);  // (0 + 90 / 2) / 1.5
  EXPECT_EQ(At(two, 1, 0, 0), 30);
}

// The outer two centres lie beyond the source centres 0 and 1 and take the edge pixel's value, not
// an extrapolated one. With a single source row, the three target rows must be identical.
TEST(AreaResampler, LargerIsBilinear) {
  const PixelArea from = test::MakeArea(2, 1, [](int32_t x, int32_t) {
    return test::Rgb{static_cast<uint8_t>(x == 0 ? 0 : 200), 0, 0};
  });
  const PixelArea to = Resampled(from, 4, 3);
  // Centres at -0.25, 0.25, 0.75, 1.25 source pixels: 0, 50, 150, 200.
  const uint8_t want[4] = {0, 50, 150, 200};
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(to, x, y, 0), want[x]) << x << ", " << y;
  }
}

// Blending weights that do not add up to one would shift a flat colour. The sizes shrink both
// ways, change one side only, grow one side while shrinking the other, and double both.
TEST(AreaResampler, FlatColoursStayFlatAtAnySize) {
  const PixelArea from = test::UniformArea(37, 23, test::Rgb{17, 128, 254});
  const struct {
    int32_t width, height;
  } sizes[] = {{1, 1}, {5, 3}, {36, 23}, {37, 22}, {100, 7}, {9, 90}, {74, 46}};
  for (const auto& size : sizes) {
    const PixelArea to = Resampled(from, size.width, size.height);
    for (int32_t y = 0; y < size.height; ++y) {
      for (int32_t x = 0; x < size.width; ++x) {
        ASSERT_EQ(At(to, x, y, 0), 17) << size.width << " x " << size.height;
        ASSERT_EQ(At(to, x, y, 1), 128);
        ASSERT_EQ(At(to, x, y, 2), 254);
      }
    }
  }
}

TEST(AreaResampler, ImagesGetABlockOfTheirOwn) {
  const PixelArea area = test::UniformArea(6, 4, test::Rgb{1, 2, 3});
  // Just the width and height are set; the other header bytes stay zero, which is enough for
  // ResampleArea.
  std::vector<uint8_t> image(bmp::kHeadersSize + area.bytes.size(), 0);
  bmp::WriteI32(image.data() + bmp::kBiWidth, 6);
  bmp::WriteI32(image.data() + bmp::kBiHeight, 4);
  std::copy(area.bytes.begin(), area.bytes.end(), image.begin() + bmp::kHeadersSize);
  BlockResult made = ResampleArea(image.data(), 3, 9);
  platform::OwnedBlock block;
  ASSERT_EQ(made.TakeLocked(block), Status::Success);
  EXPECT_EQ(bmp::ReadI32(block.data() + bmp::kBiWidth), 3);
  EXPECT_EQ(bmp::ReadI32(block.data() + bmp::kBiHeight), 9);
  EXPECT_EQ(block.data()[bmp::kHeadersSize + 2], 3);
  // A target width of zero is refused with code 18.
  EXPECT_EQ(test::ResultCode(ResampleArea(image.data(), 0, 9)), 18);
}

}  // namespace
}  // namespace dedovezir
