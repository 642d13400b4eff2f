/*
 * Runs OrderedDither, which turns each three-byte pixel into one pattern number from 0 to 15,
 * against results worked out in other ways: fixed values for flat colours, a threshold formula and
 * a literal step-by-step version. Dither makes the run from one buffer into another and returns
 * the levels as rows, while the in-place runs read their own buffer through LevelRows.
 * GeneratedAreas supplies the pictures for both the literal comparison and the channel map test.
 * Channels are ordered blue, green, red, and level rows are padded to four bytes.
 */
#include "halftone/ordered_dither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/pixel_area.h"

namespace dedovezir {
namespace {

using test::LevelRows;
using test::PixelArea;
using test::Rgb;
using Rows = std::vector<std::vector<uint8_t>>;

// The destination is as large as the source, more than the levels need. Clearing it keeps copied
// pixel bytes from passing for levels; a level left unwritten reads as 0.
Rows Dither(const PixelArea& source) {
  PixelArea destination = source;
  std::fill(destination.bytes.begin(), destination.bytes.end(), 0);
  OrderedDither(source.data(), destination.data(), source.height, source.width, source.stride);
  return LevelRows(destination.bytes, source.width, source.height);
}

// Two values suffice only because the matrix holds 0 to 112 where x + y is even and 128 to 240
// where it is odd, and these colours cross no bound within either half. Grey 100 would not fit: at
// odd places 176 gives 2 * 100 + 176 = 376, below 384, but 192 gives 392.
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

// Grey 128 sits right at the bounds: even places reach at most 256 + 112 = 368, below 384, while
// odd places start at 256 + 128 = 384, which already counts as on.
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

// Two rows are enough to show the direction: counted from the last stored row instead, row 0 would
// begin with 13.
TEST(OrderedDitherTest, FirstStoredRowUsesMatrixRowZero) {
  // Grey 128: matrix row 0 starts with 0 (pattern 2), row 1 with 192 (pattern 13).
  const Rows rows = Dither(test::UniformArea(4, 2, {128, 128, 128}));
  EXPECT_EQ(rows[0], (std::vector<uint8_t>{2, 13, 2, 13}));
  EXPECT_EQ(rows[1], (std::vector<uint8_t>{13, 2, 13, 2}));
}

// Reference: a channel is quantised by comparing 2 v + M (blue, green) or 4 v + M (red)
// with fixed bounds, and the steps are looked up in the pattern index table.
uint8_t ReferenceIndex(Rgb c, int32_t m) {
  // Indexed by blue, green, red step; the inverse of kSteps in LiteralDither, so the two tables
  // must change together.
  static constexpr uint8_t kIndex[2][2][4] = {{{0, 2, 5, 9}, {4, 8, 12, 14}},
                                              {{1, 3, 7, 11}, {6, 10, 13, 15}}};
  const int blue = 2 * c.b + m >= 384;
  const int green = 2 * c.g + m >= 384;
  const int red4 = 4 * c.r + m;
  // Counts the bounds reached, giving 0 to 3. Red 128 with matrix value 128 gives 640, which
  // reaches two of them.
  const int red = (red4 >= 384) + (red4 >= 640) + (red4 >= 896);
  return kIndex[blue][green][red];
}

TEST(OrderedDitherTest, EveryValueAtEveryMatrixPositionMatchesReference) {
  static constexpr int32_t kMatrix[4][4] = {
      {0, 128, 32, 160}, {192, 64, 224, 96}, {48, 176, 16, 144}, {240, 112, 208, 80}};
  // Each value 0..255 appears in every column phase (x / 4) and every row phase.
  auto pixel = [](int32_t x, int32_t y) {
    const int v = x / 4;
    // Multiplying by 7, an odd number, permutes the 256 values, so red also takes each value once
    // per row while differing from blue and green.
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
    // White gives 15 and red gives 9 at every matrix position, so a mismatch here points to the
    // row layout and not to the thresholds. The diagonal makes neighbouring rows differ.
    return (x + y) % 3 == 0 ? Rgb{255, 255, 255} : Rgb{0, 0, 255};
  };
  const Rows rows = Dither(test::MakeArea(5, 3, pixel));
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(rows[y][x], (x + y) % 3 == 0 ? 15 : 9);
  }
}

// The defined steps, literally: each row copied to a scratch row, quantised into the
// destination, then every quantised pixel replaced by the first pattern entry equal to it.
test::Bytes LiteralDither(const PixelArea& source) {
  static constexpr int32_t kMatrix[4][4] = {
      {0, 128, 32, 160}, {192, 64, 224, 96}, {48, 176, 16, 144}, {240, 112, 208, 80}};
  static constexpr uint8_t kSteps[16][3] = {
      {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}, {0, 0, 2}, {1, 1, 0}, {1, 0, 2},
      {0, 1, 1}, {0, 0, 3}, {1, 1, 1}, {1, 0, 3}, {0, 1, 2}, {1, 1, 2}, {0, 1, 3}, {1, 1, 3}};
  test::Bytes out = source.bytes;
  std::vector<uint8_t> scratch(3 * static_cast<size_t>(source.width));
  for (int32_t y = 0; y < source.height; ++y) {
    std::copy_n(source.data() + y * source.stride, scratch.size(), scratch.begin());
    for (int32_t x = 0; x < source.width; ++x) {
      // Matrix values are multiples of 16, so t / 2 and t / 4 are exact even when negative. That
      // makes v >= 128 the same test as 2 * in + M >= 384 in ReferenceIndex, and the red steps at
      // 64, 128 and 192 the same as its bounds 384, 640 and 896.
      const int32_t t = kMatrix[y % 4][x % 4] - 128;
      const uint8_t* in = scratch.data() + 3 * x;
      uint8_t* q = out.data() + y * source.stride + 3 * x;
      for (int c = 0; c < 2; ++c) {
        const int32_t v = in[c] + t / 2;
        // The upper clamp matters: 255 with t = 112 gives 311, and 311 / 128 would be step 2,
        // which no pattern has.
        q[c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 1 : v / 128);
      }
      const int32_t v = in[2] + t / 4;
      q[2] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 3 : v / 64);
    }
  }
  const size_t levelStride = (static_cast<size_t>(source.width) + 3) & ~size_t{3};
  for (int32_t y = 0; y < source.height; ++y) {
    for (int32_t x = 0; x < source.width; ++x) {
      const uint8_t* q = out.data() + y * source.stride + 3 * x;
      for (uint8_t k = 0; k < 16; ++k) {
        // The table holds each of the 2 * 2 * 4 step combinations once, so a match is always
        // found.
        if (kSteps[k][0] == q[0] && kSteps[k][1] == q[1] && kSteps[k][2] == q[2]) {
          // Levels go into the buffer that still holds the quantised pixels. This works going
          // forwards because a level never lands beyond its own pixel: at width 5, pixel (1, 1) is
          // at bytes 19 to 21 and its level at byte 9. For the very first pixel the write hits
          // q[0] itself, so the loop must stop here.
          out[y * levelStride + x] = k;
          break;
        }
      }
    }
  }
  return out;
}

struct Generated {
  PixelArea area;
  std::string name;
};

// Sizes from 1 x 1 up, widths of every padding, random and structured content.
std::vector<Generated> GeneratedAreas() {
  // The fixed seed makes every call return the same pictures, so a failure can be repeated by its
  // name.
  uint32_t seed = 2024;
  auto next = [&seed] {
    // The unsigned product wraps modulo 2^32, and the shift drops the lowest bits, which repeat
    // after very short periods in such a generator.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  struct Size {
    int32_t width, height;
  };
  std::vector<Size> sizes = {{1, 1}, {1, 6}, {2, 1}, {3, 5}, {4, 4}, {5, 9}, {6, 2}, {7, 7},
                             {8, 3}, {13, 17}, {42, 43}, {85, 20}};
  for (int i = 0; i < 12; ++i) {
    sizes.push_back({static_cast<int32_t>(1 + next() % 150), static_cast<int32_t>(1 + next() % 60)});
  }
  std::vector<Generated> areas;
  for (const Size size : sizes) {
    const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
    // Drawn beforehand, so the picture does not depend on the order in which MakeArea asks for
    // pixels.
    std::vector<Rgb> noise;
    for (int i = 0; i < size.width * size.height; ++i) {
      noise.push_back({static_cast<uint8_t>(next()), static_cast<uint8_t>(next()),
                       static_cast<uint8_t>(next())});
    }
    areas.push_back({test::MakeArea(size.width, size.height,
                                    [&](int32_t x, int32_t y) { return noise[y * size.width + x]; },
                                    0x5A),
                     "noise " + tag});
    areas.push_back({test::MakeArea(size.width, size.height,
                                    [&](int32_t x, int32_t y) {
                                      // Dividing by the size keeps the ramp below 255, and a width
                                      // or height of 1 gives 0.
                                      return Rgb{static_cast<uint8_t>(x * 255 / size.width),
                                                 static_cast<uint8_t>(y * 255 / size.height),
                                                 static_cast<uint8_t>((x * 7 + y * 13) & 255)};
                                    }),
                     "gradient " + tag});
    areas.push_back({test::MakeArea(size.width, size.height,
                                    [&](int32_t x, int32_t y) {
                                      const bool on = (x / 3 + y / 2) % 2 == 0;
                                      return on ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
                                    }),
                     "extremes " + tag});
  }
  return areas;
}

TEST(OrderedDitherTest, MatchesTheLiteralStepsOnGeneratedImages) {
  for (const Generated& g : GeneratedAreas()) {
    SCOPED_TRACE(g.name);
    const test::Bytes expected = LiteralDither(g.area);
    EXPECT_EQ(Dither(g.area), LevelRows(expected, g.area.width, g.area.height));
    // In place, as the logo conversion runs it.
    PixelArea inPlace = g.area;
    // Source and destination are the same buffer, so a pixel must be read before any level is
    // written over it.
    OrderedDither(inPlace.data(), inPlace.data(), inPlace.height, inPlace.width, inPlace.stride);
    EXPECT_EQ(LevelRows(inPlace.bytes, g.area.width, g.area.height),
              LevelRows(expected, g.area.width, g.area.height));
  }
}

TEST(OrderedDitherTest, ChannelMapsActAsMappingTheSourceFirst) {
  uint8_t maps[3][256];
  for (int v = 0; v < 256; ++v) {
    maps[0][v] = static_cast<uint8_t>(255 - v);
    maps[1][v] = static_cast<uint8_t>(v * v / 255);
    // Wraps round, for example 86 to 2, so this map is not monotonic. Three different maps also
    // reveal channels that were swapped.
    maps[2][v] = static_cast<uint8_t>((v * 3) & 255);
  }
  for (const Generated& g : GeneratedAreas()) {
    SCOPED_TRACE(g.name);
    PixelArea mapped = g.area;
    for (int32_t y = 0; y < g.area.height; ++y) {
      for (int32_t x = 0; x < 3 * g.area.width; ++x) {
        // Indexing from the start of each row keeps x % 3 on the right channel despite the
        // padding, which stays unmapped.
        uint8_t& byte = mapped.bytes[y * g.area.stride + x];
        byte = maps[x % 3][byte];
      }
    }
    PixelArea inPlace = g.area;
    OrderedDither(inPlace.data(), inPlace.data(), inPlace.height, inPlace.width, inPlace.stride,
                  maps);
    EXPECT_EQ(LevelRows(inPlace.bytes, g.area.width, g.area.height), Dither(mapped));
  }
}

TEST(OrderedDitherTest, WritesOnlyTheLevelBytes) {
  // Width 5: level rows 8 bytes apart; bytes 5..7 of each and everything after row 2 stay.
  const PixelArea source = test::UniformArea(5, 3, {128, 128, 128});
  // 0xAB is 171, above any level, so a level byte that was never written fails the limit of 15
  // below.
  PixelArea destination =
      test::MakeArea(5, 3, [](int32_t, int32_t) { return Rgb{0xAB, 0xAB, 0xAB}; }, 0xAB);
  OrderedDither(source.data(), destination.data(), 3, 5, source.stride);
  for (size_t i = 0; i < destination.bytes.size(); ++i) {
    const bool level = i < 3 * 8 && i % 8 < 5;
    if (level) {
      EXPECT_LE(destination.bytes[i], 15) << "byte " << i;
    } else {
      EXPECT_EQ(destination.bytes[i], 0xAB) << "byte " << i;
    }
  }
}

// The pass works in place without a scratch row, so it takes no memory and cannot fail.
TEST(OrderedDitherTest, TakesNoMemory) {
  const PixelArea source = test::UniformArea(6, 3, {128, 128, 128});
  PixelArea destination = source;
  fault::Reset();
  // Armed only after both areas exist, so their own memory is not counted.
  fault::FailNth(fault::Point::Allocate, 1);
  OrderedDither(source.data(), destination.data(), 3, 6, source.stride);
  EXPECT_EQ(fault::Calls(fault::Point::Allocate), 0u);
  // Disarms the fault before Dither and LevelRows build their vectors.
  fault::Reset();
  EXPECT_EQ(LevelRows(destination.bytes, 6, 3), Dither(source));
}

}  // namespace
}  // namespace dedovezir
