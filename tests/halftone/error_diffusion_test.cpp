#include "halftone/error_diffusion.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/pixel_area.h"

namespace dedovezir {
namespace {

using test::LevelRows;
using test::PixelArea;
using test::Rgb;
using Rows = std::vector<std::vector<uint8_t>>;

constexpr DiffusionPath kPaths[] = {DiffusionPath::kRowByRow, DiffusionPath::kFourRows128,
                                    DiffusionPath::kEightRows256};

const char* PathName(DiffusionPath path) {
  switch (path) {
    case DiffusionPath::kRowByRow: return "row by row";
    case DiffusionPath::kFourRows128: return "four rows, 128-bit";
    case DiffusionPath::kEightRows256: return "eight rows, 256-bit";
  }
  return "?";
}

Rows Diffuse(const PixelArea& source) {
  PixelArea destination = source;
  std::fill(destination.bytes.begin(), destination.bytes.end(), 0);
  EXPECT_TRUE(ErrorDiffusion(source.data(), destination.data(), source.height, source.width,
                             source.stride));
  return LevelRows(destination.bytes, source.width, source.height);
}

// A straightforward reference: one error plane per channel covering the whole image, the
// nearest pattern found channel by channel, errors spread to the 12 neighbours by offset.
Rows ReferenceDiffusion(const PixelArea& area) {
  static constexpr uint8_t kIndex[2][2][4] = {{{0, 2, 5, 9}, {4, 8, 12, 14}},
                                              {{1, 3, 7, 11}, {6, 10, 13, 15}}};
  struct Spread {
    int dx, dy, weight;
  };
  static constexpr Spread kSpread[] = {{1, 0, 7},  {2, 0, 5},  {-2, 1, 3}, {-1, 1, 5},
                                       {0, 1, 7},  {1, 1, 5},  {2, 1, 3},  {-2, 2, 1},
                                       {-1, 2, 3}, {0, 2, 5},  {1, 2, 3},  {2, 2, 1}};
  const int w = area.width;
  const int h = area.height;
  std::vector<int64_t> error(3 * static_cast<size_t>(w) * h, 0);
  auto at = [&](int c, int x, int y) -> int64_t& { return error[(c * h + y) * w + x]; };
  auto truncated = [](int64_t sum) { return sum < 0 ? -((-sum) / 48) : sum / 48; };
  Rows rows(h, std::vector<uint8_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = area.data() + y * area.stride + 3 * x;
      int64_t a[3];
      for (int c = 0; c < 3; ++c) a[c] = p[c] + truncated(at(c, x, y));
      const int blue = a[0] >= 128;
      const int green = a[1] >= 128;
      const int red = a[2] <= 42 ? 0 : a[2] <= 127 ? 1 : a[2] <= 212 ? 2 : 3;
      const int64_t chosen[3] = {255 * blue, 255 * green, 85 * red};
      rows[y][x] = kIndex[blue][green][red];
      for (int c = 0; c < 3; ++c) {
        const int64_t e = a[c] - chosen[c];
        for (const Spread& s : kSpread) {
          const int nx = x + s.dx;
          const int ny = y + s.dy;
          if (nx >= 0 && nx < w && ny < h) at(c, nx, ny) += s.weight * e;
        }
      }
    }
  }
  return rows;
}

TEST(ErrorDiffusionTest, UniformGrey128) {
  const Rows expected = {{13, 2, 13, 2, 13, 2, 13, 2},
                         {2, 13, 2, 13, 2, 13, 2, 13},
                         {13, 2, 13, 2, 13, 2, 13, 2},
                         {2, 13, 2, 13, 2, 13, 5, 10}};
  EXPECT_EQ(Diffuse(test::UniformArea(8, 4, {128, 128, 128})), expected);
}

TEST(ErrorDiffusionTest, UniformRed100) {
  Rows expected(4, std::vector<uint8_t>(8, 2));
  expected[2][3] = 5;
  expected[3][5] = 5;
  EXPECT_EQ(Diffuse(test::UniformArea(8, 4, {0, 0, 100})), expected);
}

TEST(ErrorDiffusionTest, WhiteAndBlackCarryNoError) {
  EXPECT_EQ(Diffuse(test::UniformArea(7, 3, {255, 255, 255})),
            Rows(3, std::vector<uint8_t>(7, 15)));
  EXPECT_EQ(Diffuse(test::UniformArea(7, 3, {0, 0, 0})), Rows(3, std::vector<uint8_t>(7, 0)));
}

struct SmallCase {
  const char* name;
  int32_t width, height;
  std::vector<Rgb> pixels;  // row by row, first stored row first
  Rows expected;
};

class ErrorDiffusionSmallTest : public ::testing::TestWithParam<SmallCase> {};

TEST_P(ErrorDiffusionSmallTest, MatchesHandComputedIndices) {
  const SmallCase& c = GetParam();
  const PixelArea area = test::MakeArea(
      c.width, c.height, [&](int32_t x, int32_t y) { return c.pixels[y * c.width + x]; });
  EXPECT_EQ(Diffuse(area), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorDiffusionSmallTest,
    ::testing::Values(
        // Grey 128 first: index 13 with errors -127, -127, -42; 7/48 of them turns
        // (140, 150, 130) into (122, 132, 124), pattern 8. The opposite sign, or no error,
        // would give 13.
        SmallCase{"firstPixelRight", 2, 1, {{128, 128, 128}, {140, 150, 130}}, {{13, 8}}},
        SmallCase{"firstPixelBelow", 1, 2, {{128, 128, 128}, {140, 150, 130}}, {{13}, {8}}},
        // White leaves no error: the grey after it is chosen as if it came first.
        SmallCase{"whiteThenGrey", 2, 1, {{255, 255, 255}, {128, 128, 128}}, {{15, 13}}},
        // Blue errors -8 then -1 leave 5 x -8 + 7 x -1 = -47 for the third pixel: nothing.
        SmallCase{"minus47AddsNothing", 3, 1, {{247, 0, 0}, {255, 0, 0}, {128, 0, 0}},
                  {{1, 1, 1}}},
        // Errors -7 then -2 leave -49: one less, and 128 becomes 127.
        SmallCase{"minus49SubtractsOne", 3, 1, {{248, 0, 0}, {254, 0, 0}, {128, 0, 0}},
                  {{1, 1, 0}}},
        // The last pixel of row 0 pushes +127 of blue; only 3/48 of it reaches the first
        // pixel of row 1 (115 + 7 stays dark). Wrapping its right-hand share round would
        // lift that pixel to 141.
        SmallCase{"noWrapAtRowEnd",
                  3,
                  2,
                  {{0, 0, 0}, {0, 0, 0}, {127, 0, 0}, {115, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                  {{0, 0, 0}, {0, 0, 0}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ErrorDiffusionTest, VariedImagesMatchReference) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  struct Size {
    int32_t width, height;
  };
  for (const Size size : {Size{1, 5}, Size{2, 3}, Size{5, 4}, Size{37, 9}, Size{64, 17}}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    std::vector<Rgb> noise;
    for (int i = 0; i < size.width * size.height; ++i) noise.push_back({next(), next(), next()});
    const PixelArea random = test::MakeArea(size.width, size.height, [&](int32_t x, int32_t y) {
      return noise[y * size.width + x];
    });
    EXPECT_EQ(Diffuse(random), ReferenceDiffusion(random));
    const PixelArea gradient = test::MakeArea(size.width, size.height, [&](int32_t x, int32_t y) {
      return Rgb{static_cast<uint8_t>(x * 255 / size.width),
                 static_cast<uint8_t>(y * 255 / size.height),
                 static_cast<uint8_t>((x + y) * 127 / (size.width + size.height))};
    });
    EXPECT_EQ(Diffuse(gradient), ReferenceDiffusion(gradient));
  }
}

// The nearest pattern by the defined search (squared distances over the 16 scale-255
// entries, the first smallest winning) is the nearest step in each channel, for every
// adjusted value a pixel can reach and well beyond: an error never exceeds 127 in size, so
// the adjusted values lie in -127 .. 382.
TEST(ErrorDiffusionTest, NearestStepPerChannelIsTheNearestPattern) {
  static constexpr int32_t kPatterns[16][3] = {
      {0, 0, 0},     {255, 0, 0},     {0, 0, 85},     {255, 0, 85},    {0, 255, 0},
      {0, 0, 170},   {255, 255, 0},   {255, 0, 170},  {0, 255, 85},    {0, 0, 255},
      {255, 255, 85}, {255, 0, 255},  {0, 255, 170},  {255, 255, 170}, {0, 255, 255},
      {255, 255, 255}};
  static constexpr uint8_t kIndex[2][2][4] = {{{0, 2, 5, 9}, {4, 8, 12, 14}},
                                              {{1, 3, 7, 11}, {6, 10, 13, 15}}};
  auto search = [](int32_t b, int32_t g, int32_t r) {
    int32_t best = 999999, index = 0;
    for (int32_t k = 0; k < 16; ++k) {
      const int32_t db = b - kPatterns[k][0], dg = g - kPatterns[k][1], dr = r - kPatterns[k][2];
      const int32_t d = dg * dg + dr * dr + db * db;
      if (d < best) {
        best = d;
        index = k;
      }
    }
    return index;
  };
  auto perChannel = [](int32_t b, int32_t g, int32_t r) {
    const int red = (r >= 43) + (r >= 128) + (r >= 213);
    return static_cast<int32_t>(kIndex[b >= 128][g >= 128][red]);
  };
  const int32_t kLow = -200, kHigh = 460;
  const int32_t others[] = {kLow, -127, -1, 0, 42, 43, 127, 128, 212, 213, 255, 256, 382, kHigh};
  for (int32_t a = kLow; a <= kHigh; ++a) {
    for (int32_t r = kLow; r <= kHigh; ++r) {
      for (const int32_t o : others) {
        ASSERT_EQ(perChannel(a, o, r), search(a, o, r)) << a << " " << o << " " << r;
        ASSERT_EQ(perChannel(o, a, r), search(o, a, r)) << o << " " << a << " " << r;
      }
    }
  }
}

TEST(ErrorDiffusionTest, GeneratedImagesMatchReferenceInPlaceAndApart) {
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  struct Size {
    int32_t width, height;
  };
  // Small ones, and ones wide and tall enough for rows in flight (eight from 256 pixels on,
  // four from 576): the first set of rows alone, then whole sets, each row lagging behind
  // the one above, with rows that end inside a stretch of 16 pixels or on its edge, and up
  // to a set less one left.
  std::vector<Size> sizes = {{1, 1},    {1, 9},    {9, 1},    {2, 2},    {3, 7},   {4, 5},
                             {6, 6},    {7, 3},    {45, 9},   {131, 6},  {255, 12}, {256, 16},
                             {257, 9},  {271, 23}, {300, 26}, {575, 9},  {576, 8},  {577, 11},
                             {591, 4},  {592, 5},  {621, 19}, {650, 13}};
  for (int i = 0; i < 10; ++i) {
    sizes.push_back({static_cast<int32_t>(1 + next() % 120), static_cast<int32_t>(1 + next() % 40)});
  }
  for (const Size size : sizes) {
    std::vector<Rgb> noise;
    for (int i = 0; i < size.width * size.height; ++i) {
      noise.push_back({static_cast<uint8_t>(next()), static_cast<uint8_t>(next()),
                       static_cast<uint8_t>(next())});
    }
    // Noise, and runs of black and white that drive the adjusted values out of 0 .. 255.
    const PixelArea areas[] = {
        test::MakeArea(size.width, size.height,
                       [&](int32_t x, int32_t y) { return noise[y * size.width + x]; }, 0x77),
        test::MakeArea(size.width, size.height, [&](int32_t x, int32_t y) {
          const bool light = (x / 2 + y) % 3 != 0;
          return light ? Rgb{255, 250, 240} : Rgb{0, 6, 20};
        })};
    for (const PixelArea& area : areas) {
      SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
      const Rows expected = ReferenceDiffusion(area);
      EXPECT_EQ(Diffuse(area), expected);
      PixelArea inPlace = area;
      ASSERT_TRUE(ErrorDiffusion(inPlace.data(), inPlace.data(), area.height, area.width,
                                 area.stride));
      EXPECT_EQ(LevelRows(inPlace.bytes, area.width, area.height), expected);
      // Each path that runs here, in place and apart.
      for (const DiffusionPath path : kPaths) {
        if (!DiffusionPathRuns(path)) continue;
        SCOPED_TRACE(PathName(path));
        PixelArea byPath = area;
        ASSERT_TRUE(ErrorDiffusionBy(path, byPath.data(), byPath.data(), area.height,
                                     area.width, area.stride, nullptr));
        EXPECT_EQ(LevelRows(byPath.bytes, area.width, area.height), expected);
        PixelArea apart = area;
        std::fill(apart.bytes.begin(), apart.bytes.end(), 0);
        ASSERT_TRUE(ErrorDiffusionBy(path, area.data(), apart.data(), area.height, area.width,
                                     area.stride, nullptr));
        EXPECT_EQ(LevelRows(apart.bytes, area.width, area.height), expected);
      }
    }
  }
}

TEST(ErrorDiffusionTest, ChannelMapsActAsMappingTheSourceFirst) {
  uint8_t maps[3][256];
  for (int v = 0; v < 256; ++v) {
    maps[0][v] = static_cast<uint8_t>(255 - v);
    maps[1][v] = static_cast<uint8_t>(v * v / 255);
    maps[2][v] = static_cast<uint8_t>((v * 5) & 255);
  }
  // Narrow (row by row) and wide (four and eight rows in flight), by each path that runs.
  for (const int32_t width : {23, 300, 600}) {
    SCOPED_TRACE(width);
    const PixelArea area = test::MakeArea(width, 11, [](int32_t x, int32_t y) {
      return Rgb{static_cast<uint8_t>(x * 11), static_cast<uint8_t>(y * 23),
                 static_cast<uint8_t>(x * y)};
    });
    PixelArea mapped = area;
    for (int32_t y = 0; y < area.height; ++y) {
      for (int32_t x = 0; x < 3 * area.width; ++x) {
        uint8_t& byte = mapped.bytes[y * area.stride + x];
        byte = maps[x % 3][byte];
      }
    }
    const Rows expected = ReferenceDiffusion(mapped);
    for (const DiffusionPath path : kPaths) {
      if (!DiffusionPathRuns(path)) continue;
      SCOPED_TRACE(PathName(path));
      PixelArea inPlace = area;
      ASSERT_TRUE(ErrorDiffusionBy(path, inPlace.data(), inPlace.data(), area.height,
                                   area.width, area.stride, maps));
      EXPECT_EQ(LevelRows(inPlace.bytes, area.width, area.height), expected);
    }
  }
}

// The paths built in are the ones this processor runs: the 64-bit x86 build takes the
// 256-bit rows exactly where the processor has AVX2, and never where it has not.
TEST(ErrorDiffusionTest, PathsRunWhereBuiltAndSupported) {
  EXPECT_TRUE(DiffusionPathRuns(DiffusionPath::kRowByRow));
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
  EXPECT_TRUE(DiffusionPathRuns(DiffusionPath::kFourRows128));
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  EXPECT_EQ(DiffusionPathRuns(DiffusionPath::kEightRows256),
            static_cast<bool>(__builtin_cpu_supports("avx2")));
#elif !defined(__x86_64__)
  EXPECT_FALSE(DiffusionPathRuns(DiffusionPath::kEightRows256));
#endif
}

TEST(ErrorDiffusionTest, WritesOnlyTheLevelBytes) {
  // Width 5: level rows 8 bytes apart; bytes 5..7 of each and everything after row 2 stay.
  const PixelArea source = test::UniformArea(5, 3, {128, 128, 128});
  PixelArea destination =
      test::MakeArea(5, 3, [](int32_t, int32_t) { return Rgb{0xAB, 0xAB, 0xAB}; }, 0xAB);
  ASSERT_TRUE(ErrorDiffusion(source.data(), destination.data(), 3, 5, source.stride));
  for (size_t i = 0; i < destination.bytes.size(); ++i) {
    const bool level = i < 3 * 8 && i % 8 < 5;
    if (level) {
      EXPECT_LE(destination.bytes[i], 15) << "byte " << i;
    } else {
      EXPECT_EQ(destination.bytes[i], 0xAB) << "byte " << i;
    }
  }
}

class ErrorDiffusionFaultTest : public ::testing::TestWithParam<fault::Point> {
 protected:
  void TearDown() override { fault::Reset(); }
};

TEST_P(ErrorDiffusionFaultTest, ErrorRowFailureWritesNothing) {
  const PixelArea source = test::UniformArea(6, 3, {128, 128, 128});
  PixelArea destination = test::UniformArea(6, 3, {0xAB, 0xAB, 0xAB});
  const test::Bytes before = destination.bytes;
  const test::BlockBalance balance;
  fault::Reset();
  fault::FailNth(GetParam(), 1);
  EXPECT_FALSE(ErrorDiffusion(source.data(), destination.data(), 3, 6, source.stride));
  EXPECT_EQ(destination.bytes, before);
  EXPECT_TRUE(balance.Balanced());
}

INSTANTIATE_TEST_SUITE_P(Points, ErrorDiffusionFaultTest,
                         ::testing::Values(fault::Point::Allocate, fault::Point::Lock),
                         [](const ::testing::TestParamInfo<fault::Point>& param) {
                           return std::string(param.param == fault::Point::Allocate ? "Allocate"
                                                                                    : "Lock");
                         });

}  // namespace
}  // namespace dedovezir
