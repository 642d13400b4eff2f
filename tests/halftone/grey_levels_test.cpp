#include "halftone/grey_levels.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/pixel_area.h"

namespace dedovezir {
namespace {

using test::Rgb;

struct GreyCase {
  const char* name;
  Rgb colour;  // blue, green, red
  uint8_t level;
};

// (38 R + 75 G + 14 B) >> 11, worked out by hand.
const GreyCase kGreyCases[] = {
    {"white", {255, 255, 255}, 15}, {"black", {0, 0, 0}, 0},
    {"red", {0, 0, 255}, 4},        {"green", {0, 255, 0}, 9},
    {"blue", {255, 0, 0}, 1},       {"mid grey", {128, 128, 128}, 7},
    {"yellow", {0, 255, 255}, 14},  {"cyan", {255, 255, 0}, 11},
    {"magenta", {255, 0, 255}, 6},
};
constexpr int32_t kCases = sizeof(kGreyCases) / sizeof(kGreyCases[0]);

TEST(QuantizeGrey, LevelsOfPureColours) {
  for (const GreyCase& c : kGreyCases) {
    test::PixelArea area = test::UniformArea(1, 1, c.colour);
    QuantizeGrey(1, 1, area.data());
    EXPECT_EQ(area.bytes[0], c.level) << c.name;
  }
}

TEST(QuantizeGrey, WritesLevelRowsInPlace) {
  // Width 7: 24-bit rows of 24 bytes become level rows of 8 bytes over the same area. Every
  // pixel gets its own case so that a misplaced read or write shows.
  const int32_t width = 7;
  const int32_t height = 5;
  auto caseAt = [](int32_t x, int32_t y) { return (x + 2 * y) % kCases; };
  test::PixelArea area = test::MakeArea(
      width, height, [&](int32_t x, int32_t y) { return kGreyCases[caseAt(x, y)].colour; }, 0xA5);
  const test::Bytes original = area.bytes;
  QuantizeGrey(width, height, area.data());

  const size_t levelStride = 8;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      EXPECT_EQ(area.bytes[y * levelStride + x], kGreyCases[caseAt(x, y)].level)
          << x << ", " << y;
    }
  }
  // The byte after each level row's pixels, and everything after the last level row, keep
  // their 24-bit contents.
  for (size_t i = 0; i < area.bytes.size(); ++i) {
    const bool levelByte = i < levelStride * height && i % levelStride < size_t{width};
    if (!levelByte) {
      EXPECT_EQ(area.bytes[i], original[i]) << "byte " << i;
    }
  }
}

}  // namespace
}  // namespace dedovezir
