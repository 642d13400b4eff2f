#include "tone/auto_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace dedovezir {
namespace {

constexpr int kBlue = 0, kGreen = 1, kRed = 2;

// One row whose pixels hold the given values in one channel and `other` in the two others.
std::vector<uint8_t> RowOfChannel(int channel, const std::vector<uint8_t>& values,
                                  uint8_t other = 0) {
  std::vector<uint8_t> row(3 * values.size(), other);
  for (size_t x = 0; x < values.size(); ++x) row[3 * x + channel] = values[x];
  return row;
}

std::vector<uint8_t> Level(const std::vector<uint8_t>& source, int32_t width, int32_t height,
                           size_t stride, uint8_t fill = 0) {
  std::vector<uint8_t> destination(source.size(), fill);
  AutoLevels(source.data(), destination.data(), width, height, stride);
  return destination;
}

// The levelled value of `v` in a one-row image whose green channel spans min..max.
uint8_t LevelledInRange(uint8_t min, uint8_t max, uint8_t v) {
  const std::vector<uint8_t> source = RowOfChannel(kGreen, {min, max, v});
  return Level(source, 3, 1, source.size())[3 * 2 + kGreen];
}

TEST(AutoLevels, StretchesAChannelRangeToTheFullRange) {
  const struct {
    uint8_t min, max, in, out;
  } cases[] = {
      {10, 200, 10, 0},   {10, 200, 11, 1},   {10, 200, 105, 127}, {10, 200, 199, 253},
      {10, 200, 200, 255}, {0, 7, 1, 36},      {0, 7, 3, 109},      {0, 7, 6, 218},
      {0, 7, 7, 254},  // the single-precision scale leaves the maximum short of 255
      {1, 255, 1, 0},     {1, 255, 2, 1},     {1, 255, 128, 127},  {1, 255, 254, 253},
      {1, 255, 255, 255}, {20, 21, 20, 0},    {20, 21, 21, 255},
      // Range 7 again, ending at 255: the maximum is copied rather than mapped to 254.
      {248, 255, 249, 36}, {248, 255, 254, 218}, {248, 255, 255, 255},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LevelledInRange(c.min, c.max, c.in), c.out)
        << "range " << int{c.min} << ".." << int{c.max} << ", byte " << int{c.in};
  }
}

TEST(AutoLevels, AChannelHoldingBlackAndWhiteIsCopied) {
  std::vector<uint8_t> values;
  for (int v = 255; v >= 0; v -= 3) values.push_back(static_cast<uint8_t>(v));
  const std::vector<uint8_t> source = RowOfChannel(kRed, values, 0);
  const int32_t width = static_cast<int32_t>(values.size());
  // Blue and green are flat 0 here; red spans 0..255 and so keeps every value.
  EXPECT_EQ(Level(source, width, 1, source.size()), source);
}

TEST(AutoLevels, StretchesTheChannelsIndependently) {
  // Blue spans 0..255, green 30..40, red 100..150.
  const std::vector<uint8_t> source = {0, 30, 100, 255, 40, 150, 128, 35, 125};
  const std::vector<uint8_t> expected = {0, 0, 0, 255, 255, 255, 128, 127, 127};
  EXPECT_EQ(Level(source, 3, 1, source.size()), expected);
}

TEST(AutoLevels, AFlatChannelKeepsItsValue) {
  for (uint8_t flat : {0, 1, 77, 254, 255}) {
    // Blue is flat, green spans 10..20, red spans 0..255.
    const std::vector<uint8_t> source = {flat, 10, 0, flat, 20, 255, flat, 15, 9};
    const std::vector<uint8_t> levelled = Level(source, 3, 1, source.size());
    for (int x = 0; x < 3; ++x) EXPECT_EQ(levelled[3 * x + kBlue], flat) << "pixel " << x;
    EXPECT_EQ(levelled[3 * 2 + kGreen], 127);
  }
}

TEST(AutoLevels, RangeSpansEveryRow) {
  // Two rows of one pixel, stride 4: the minimum is in the first row, the maximum in the next.
  const std::vector<uint8_t> source = {50, 50, 50, 0, 60, 60, 60, 0};
  const std::vector<uint8_t> levelled = Level(source, 1, 2, 4);
  EXPECT_EQ(levelled, (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
}

TEST(AutoLevels, RowPaddingIsNeitherReadNorWritten) {
  // Two rows of two pixels, stride 10. The padding holds 0 and 255, which would widen every
  // channel's range if it were read.
  const size_t stride = 10;
  std::vector<uint8_t> source = {100, 110, 120, 200, 210, 220, 0, 255, 0, 255,
                                 150, 160, 170, 100, 110, 120, 255, 0, 255, 0};
  const std::vector<uint8_t> levelled = Level(source, 2, 2, stride, 0xAA);
  const std::vector<uint8_t> expected = {0,   0,   0,   255, 255, 255, 0xAA, 0xAA, 0xAA, 0xAA,
                                         127, 127, 127, 0,   0,   0,   0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(levelled, expected);
}

TEST(AutoLevels, NoPixelsWritesNothing) {
  const std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6};
  const struct {
    int32_t width, height;
  } cases[] = {{0, 1}, {2, 0}, {-2, 1}, {2, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(Level(source, c.width, c.height, source.size(), 0xAA),
              std::vector<uint8_t>(source.size(), 0xAA))
        << c.width << " x " << c.height;
  }
}

// Where the single-precision product for a range's maximum lands, worked out from the exact
// product: r x scale fits a double exactly, and 255 is the single-precision value nearest to
// it unless it lies more than half a step (2^-17 near 255) away, ties going to 255.
enum class Landing { Below, Exact, Above };
Landing LandingOf(int r) {
  const double scale = static_cast<float>(255.0 / r);
  const double exact = r * scale;
  const double halfStep = std::ldexp(1.0, -17);
  if (exact < 255.0 - halfStep) return Landing::Below;
  if (exact > 255.0 + halfStep) return Landing::Above;
  return Landing::Exact;
}

TEST(AutoLevels, EveryRangeMapsItsMaximumTo255ExceptThe32ThatFallShort) {
  const std::set<int> shortRanges = {7,   14,  28,  41,  56,  63,  82,  91,  101, 112, 113,
                                     119, 123, 126, 163, 164, 182, 191, 197, 202, 207, 209,
                                     223, 224, 226, 229, 233, 237, 238, 239, 246, 252};
  std::set<int> fellShort, clamped;
  for (int r = 1; r <= 255; ++r) {
    // A minimum of 0 is copied, and so is a maximum of 255 (range 255, whose scale is 1).
    const uint8_t out = LevelledInRange(0, static_cast<uint8_t>(r), static_cast<uint8_t>(r));
    if (out == 254) fellShort.insert(r);
    EXPECT_TRUE(out == 254 || out == 255) << "range " << r << " gave " << int{out};
    if (LandingOf(r) == Landing::Above) {
      clamped.insert(r);
      EXPECT_EQ(out, 255) << "range " << r;
    }
    EXPECT_EQ(out == 254, LandingOf(r) == Landing::Below) << "range " << r;
  }
  EXPECT_EQ(fellShort, shortRanges);
  EXPECT_EQ(clamped.size(), 21u);
}

}  // namespace
}  // namespace dedovezir
