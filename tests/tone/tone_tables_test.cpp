/*
 * Checks that one set of lookup tables gives the same bytes as running the brightness curve and
 * then auto-levels. The inputs are synthetic images with three bytes per pixel and rows padded to
 * four bytes, filled by a fixed-seed generator so that each run sees the same data. Whole buffers
 * are compared, so a changed padding byte fails as a wrong pixel does. Two smaller tests cover the
 * ingredients: the curve must be monotonic, and the range scan must match a plain loop over the
 * pixels.
 */
#include "tone/tone_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tone/auto_levels.h"
#include "tone/brightness_curve.h"

namespace dedovezir {
namespace {

struct Area {
  int32_t width, height;
  size_t stride;
  std::vector<uint8_t> bytes;
};

// An area whose padding bytes alternate 0 and 255, so that reading them would show.
Area MakeArea(int32_t width, int32_t height, uint32_t seed, int kind) {
  // Rounds the row up to a multiple of four: width 1 gives 3 and stride 4, width 5 gives 15 and
  // stride 16, width 4 gives 12 and no padding.
  Area a{width, height, (3 * static_cast<size_t>(width) + 3) & ~size_t{3}, {}};
  a.bytes.assign(a.stride * height, 0);
  for (size_t i = 0; i < a.bytes.size(); ++i) a.bytes[i] = (i % 2) ? 255 : 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < 3 * width; ++x) {
      seed = seed * 1103515245u + 12345u;
      // The low bits of such a generator repeat after a few steps, so they are dropped.
      const uint32_t r = seed >> 8;
      uint8_t v = 0;
      switch (kind) {
        case 0: v = static_cast<uint8_t>(r); break;                       // everything
        // Channel 0 spans at most 60 to 149, channel 1 80 to 169 and channel 2 100 to 189, so
        // mixed-up channels show.
        case 1: v = static_cast<uint8_t>(60 + r % 90 + x % 3 * 20); break;  // narrow ranges
        case 2: v = static_cast<uint8_t>(x % 3 == 1 ? 77 : 30 + r % 5); break;  // a flat channel
        default: v = static_cast<uint8_t>(r % 2 ? 255 : 0); break;          // only 0 and 255
      }
      a.bytes[y * a.stride + x] = v;
    }
  }
  return a;
}

std::vector<Area> Areas() {
  std::vector<Area> areas;
  const int32_t sizes[][2] = {{1, 1}, {1, 4}, {2, 3}, {3, 1}, {4, 2}, {5, 5}, {16, 3}, {17, 9},
                              {33, 2}, {61, 7}};
  uint32_t seed = 11;
  for (const auto& s : sizes) {
    for (int kind = 0; kind < 4; ++kind) areas.push_back(MakeArea(s[0], s[1], seed++, kind));
  }
  return areas;
}

TEST(ToneTables, EveryBrightnessCurveNeverDecreases) {
  for (int32_t level = -1; level <= 7; ++level) {
    uint8_t table[256];
    BuildBrightnessCurveTable(level, table);
    for (int v = 1; v < 256; ++v) ASSERT_LE(table[v - 1], table[v]) << level << " " << v;
  }
}

TEST(ToneTables, ChannelRangeOfThePixelsOnly) {
  for (const Area& a : Areas()) {
    // Starting from the opposite extremes lets the first pixel set both bounds.
    uint8_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (int32_t y = 0; y < a.height; ++y) {
      for (int32_t x = 0; x < 3 * a.width; ++x) {
        const uint8_t v = a.bytes[y * a.stride + x];
        low[x % 3] = std::min(low[x % 3], v);
        high[x % 3] = std::max(high[x % 3], v);
      }
    }
    const ChannelRange range = ScanChannelRange(a.bytes.data(), a.width, a.height, a.stride);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(range.minimum[c], low[c]) << a.width << " x " << a.height << " channel " << c;
      EXPECT_EQ(range.maximum[c], high[c]) << a.width << " x " << a.height << " channel " << c;
    }
  }
}

// The tables give what the two stages give one after the other: the curve in place, then
// auto-levels into a second area.
TEST(ToneTables, EqualTheCurveThenAutoLevels) {
  for (int32_t level = 0; level <= 6; ++level) {
    for (const Area& a : Areas()) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", " << a.width << " x " << a.height);
      std::vector<uint8_t> curved = a.bytes;
      ApplyBrightnessCurve(level, a.width, a.height, a.stride, curved.data());
      std::vector<uint8_t> expected = a.bytes;  // padding as in the source
      AutoLevels(curved.data(), expected.data(), a.width, a.height, a.stride);

      ToneTables tables;
      // The tables are built from the untouched source, not from the curved copy.
      BuildToneTables(level, a.bytes.data(), a.width, a.height, a.stride, tables);
      std::vector<uint8_t> mapped = a.bytes;
      ApplyToneTables(tables, a.width, a.height, a.stride, mapped.data());
      EXPECT_EQ(mapped, expected);
    }
  }
}

}  // namespace
}  // namespace dedovezir
