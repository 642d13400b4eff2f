#include "halftone/block_threshold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "support/api_call.h"

namespace dedovezir {
namespace {

constexpr uint8_t kUnwritten = 0xEE;

// A LevelImage and its stride.
struct Levels {
  int32_t width = 0;
  int32_t height = 0;
  size_t stride = 0;
  std::vector<uint8_t> bytes;
  uint8_t At(int32_t x, int32_t y) const { return bytes[y * stride + x]; }
};

Levels MakeLevels(int32_t width, int32_t height,
                  const std::function<uint8_t(int32_t, int32_t)>& level) {
  Levels image;
  image.width = width;
  image.height = height;
  image.stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  image.bytes.assign(image.stride * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.bytes[y * image.stride + x] = level(x, y);
  }
  return image;
}

// Block starts are multiples of 42 (or 0 for a one-block image), so odd columns are never
// sampled. They hold probes whose output shows the threshold, every level in every column
// over 16 rows; even columns carry the sampled distribution.
uint8_t Probe(int32_t x, int32_t y) { return static_cast<uint8_t>((x / 2 + y) % 16); }

Levels ProbedLevels(int32_t width, int32_t height,
                    const std::function<uint8_t(int32_t, int32_t)>& sample) {
  return MakeLevels(width, height, [&](int32_t x, int32_t y) {
    return x % 2 == 1 ? Probe(x, y) : sample(x, y);
  });
}

// Thresholds into a destination filled with kUnwritten and checks that exactly the pixel
// bytes were written, each with a value below outputLevels.
std::vector<uint8_t> Threshold(const Levels& image, int32_t outputLevels) {
  std::vector<uint8_t> out(image.bytes.size(), kUnwritten);
  EXPECT_TRUE(ThresholdBlocks(image.width, image.height, image.stride, image.bytes.data(),
                              out.data(), outputLevels));
  const int32_t values = outputLevels == 3 ? 3 : 2;
  for (int32_t y = 0; y < image.height; ++y) {
    for (size_t x = 0; x < image.stride; ++x) {
      const uint8_t v = out[y * image.stride + x];
      if (x < static_cast<size_t>(image.width)) {
        EXPECT_LT(v, values) << "pixel " << x << ", " << y;
      } else {
        EXPECT_EQ(v, kUnwritten) << "padding " << x << ", " << y;
      }
    }
  }
  return out;
}

// Pixels of [x0, x1) x [y0, y1) whose two-value output is not that of threshold t.
int32_t Mismatches(const Levels& image, const std::vector<uint8_t>& out, int32_t x0, int32_t x1,
                   int32_t y0, int32_t y1, int32_t t) {
  int32_t wrong = 0;
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      if (out[y * image.stride + x] != (image.At(x, y) >= t ? 1 : 0)) ++wrong;
    }
  }
  return wrong;
}

void ExpectThreshold(const Levels& image, const std::vector<uint8_t>& out, int32_t x0,
                     int32_t x1, int32_t y0, int32_t y1, int32_t t) {
  EXPECT_EQ(Mismatches(image, out, x0, x1, y0, y1, t), 0)
      << "threshold " << t << " in [" << x0 << ", " << x1 << ") x [" << y0 << ", " << y1 << ")";
}

// Samples alternating between two levels: a block whose samples lie about half on lo and half
// on hi (hi - lo >= 3) has the level hi - 1 when lo >= 1.
uint8_t Alternate(int32_t x, uint8_t lo, uint8_t hi) { return (x / 2) % 2 == 0 ? lo : hi; }

std::vector<float> Shares(std::initializer_list<std::pair<int, float>> entries) {
  std::vector<float> p(16, 0.0f);
  for (const auto& [level, share] : entries) p[level] = share;
  return p;
}

TEST(OtsuLevel, DistributionsAndTheirLevels) {
  struct Case {
    const char* name;
    std::vector<float> p;
    int32_t level;
  };
  const Case cases[] = {
      {"equal shares of all levels", std::vector<float>(16, 0.0625f), 7},
      {"half 2, half 6", Shares({{2, 0.5f}, {6, 0.5f}}), 5},
      // A flat run from 2 to 11 reaches past 10; only its left side counts at 10.
      {"half 2, half 12", Shares({{2, 0.5f}, {12, 0.5f}}), 10},
      // b is equal from 0 to 14, so no level qualifies.
      {"10% on 0, 90% on 15", Shares({{0, 0.1f}, {15, 0.9f}}), 10},
      {"all on one level", Shares({{9, 1.0f}}), UNIFORM_BLOCK},
      {"half 7, half 8 (variance 0.25)", Shares({{7, 0.5f}, {8, 0.5f}}), UNIFORM_BLOCK},
      {"half 3, half 5 (variance 1.0)", Shares({{3, 0.5f}, {5, 0.5f}}), UNIFORM_BLOCK},
      {"no samples", std::vector<float>(16, 0.0f), UNIFORM_BLOCK},
      {"half 1, half 4", Shares({{1, 0.5f}, {4, 0.5f}}), 3},
      // A run that starts at level 0 has no lower value on its left.
      {"half 0, half 5", Shares({{0, 0.5f}, {5, 0.5f}}), 10},
      // b: 0.95, 1.41, 1.34, 0 for 0 to 3: the maximum at 1.
      {"4/16 on 0, 4/16 on 1, 1/16 on 2, 7/16 on 3",
       Shares({{0, 0.25f}, {1, 0.25f}, {2, 0.0625f}, {3, 0.4375f}}), 1},
      // b: 1.02 at 0, 1.56 for 1 and 2, then 0: the run's highest level.
      {"4/16 on 0, 4/16 on 1, 8/16 on 3", Shares({{0, 0.25f}, {1, 0.25f}, {3, 0.5f}}), 2},
      // b: 0, then 6.89 for 1 to 3, 6.83 at 4, 7.77 from 5 to 10: at 10 only the left side
      // counts, so the run up to 10 wins over the lower maximum at 3.
      {"4/8 on 1, 1/8 on 4, 2/8 on 5, 1/8 on 11",
       Shares({{1, 0.5f}, {4, 0.125f}, {5, 0.25f}, {11, 0.125f}}), 10},
  };
  for (const Case& c : cases) EXPECT_EQ(OtsuLevel(c.p.data(), VARIANCE_LIMIT), c.level) << c.name;
}

TEST(OtsuLevel, ClassBoundsAreTheRealNumbers) {
  // A 40 x 500 block, 10000 samples: 962 on 0, 9034 on 5, 3 on 6, 1 on 10. From level 6 to 9
  // omega is the float nearest 0.9999, which lies just below it: b there is about 0.0030,
  // above b[5] (about 0.0025), with b[10] = 0, so the run 6 to 9 yields 9. Taking the bound as
  // a float would zero b[6..9] and no level would qualify.
  std::vector<float> p(16, 0.0f);
  const std::pair<int, int> counts[] = {{0, 962}, {5, 9034}, {6, 3}, {10, 1}};
  for (const auto& [level, n] : counts) {
    p[level] = static_cast<float>(static_cast<double>(n) * 2.0 / 40 / 500);
  }
  EXPECT_EQ(OtsuLevel(p.data(), VARIANCE_LIMIT), 9);

  // The same block as an image: the shares computed by the threshold give the same level.
  int32_t index = 0;
  const Levels image = ProbedLevels(40, 500, [&](int32_t, int32_t) -> uint8_t {
    const int32_t i = index++;
    if (i < 962) return 0;
    if (i < 962 + 9034) return 5;
    if (i < 962 + 9034 + 3) return 6;
    return 10;
  });
  const std::vector<uint8_t> out = Threshold(image, 2);
  ExpectThreshold(image, out, 0, 40, 0, 500, 9);
}

// The five tables in vectors of their own, and BlockTables pointing at them.
struct OwnedTables {
  std::vector<int32_t> levelRow, nextLevelRow, prevLevelRow, thresholdRow, prevThresholdRow;
  BlockTables View() {
    return {levelRow.data(), nextLevelRow.data(), prevLevelRow.data(), thresholdRow.data(),
            prevThresholdRow.data()};
  }
};

OwnedTables Tables(const std::vector<int32_t>& levels, const std::vector<int32_t>& next,
                   const std::vector<int32_t>& prev, const std::vector<int32_t>& prevThresholds) {
  const size_t n = levels.size();
  OwnedTables tables;
  tables.levelRow = levels;
  tables.nextLevelRow = next.empty() ? std::vector<int32_t>(n, UNIFORM_BLOCK) : next;
  tables.prevLevelRow = prev.empty() ? std::vector<int32_t>(n, UNIFORM_BLOCK) : prev;
  tables.prevThresholdRow =
      prevThresholds.empty() ? std::vector<int32_t>(n, INITIAL_THRESHOLD) : prevThresholds;
  tables.thresholdRow.assign(n, INITIAL_THRESHOLD);
  return tables;
}

TEST(FillBlockThreshold, ThresholdsFromNeighbouringBlocks) {
  constexpr int32_t U = UNIFORM_BLOCK;
  struct Case {
    const char* name;
    std::vector<int32_t> levels, next, prev, prevThresholds;  // empty: uniform, or all 8
    std::vector<int32_t> thresholds;
  };
  const Case cases[] = {
      {"one level among uniform blocks", {U, 5, U}, {}, {}, {}, {5, 5, 5}},
      {"next row adds a higher level", {U, 5, U}, {U, 7, U}, {}, {}, {6, 5, 6}},
      {"previous row adds a higher level", {U, 5, U}, {}, {U, 7, U}, {}, {6, 5, 6}},
      {"uniform block between 6 and 9", {6, U, 9}, {}, {}, {}, {6, 7, 7}},
      {"uniform block between 10 and 9", {10, U, 9}, {}, {}, {}, {10, 10, 9}},
      {"10 next to 4", {10, 4}, {}, {}, {}, {5, 4}},
      {"uniform row borrows from the left and above", {U, U, U, U}, {}, {}, {9, 4, 7, 2},
       {9, 4, 4, 2}},
      {"uniform everywhere", {U, U, U}, {}, {}, {}, {8, 8, 8}},
      {"uniform row with levels only in the previous row", {U, U, U}, {}, {U, 3, U}, {},
       {3, 3, 3}},
      // The search to the right stops at the first block that is not uniform.
      {"nearest level only", {U, 6, 4}, {}, {}, {}, {6, 5, 4}},
      // Rows beside are read only between the nearest levels left and right.
      {"next row outside the span", {U, 6, U, 5}, {3, U, U, U}, {}, {}, {4, 4, 6, 5}},
      {"previous row outside the span", {U, 6, U, 5}, {}, {3, U, U, U}, {}, {4, 4, 6, 5}},
      {"level above the cap", {12}, {}, {}, {}, {10}},
  };
  for (const Case& c : cases) {
    OwnedTables tables = Tables(c.levels, c.next, c.prev, c.prevThresholds);
    BlockTables view = tables.View();
    const int32_t n = static_cast<int32_t>(c.levels.size());
    for (int32_t col = 0; col < n; ++col) FillBlockThreshold(col, n, view);
    EXPECT_EQ(tables.thresholdRow, c.thresholds) << c.name;
  }
}

TEST(ThresholdBlocks, PixelRulesForEveryThreshold) {
  // One block 32 x 1: the 16 samples (even columns) give the level t, the odd columns hold
  // levels 0 to 15. The outputs follow the two rules.
  struct Case {
    int32_t t;
    int32_t zeroBelow, twoFrom;
  };
  const Case cases[] = {{1, 0, 5}, {2, 0, 6}, {3, 2, 7},  {4, 2, 7},  {5, 2, 8},
                        {6, 4, 9}, {7, 4, 9}, {8, 4, 10}, {9, 6, 11}, {10, 6, 11}};
  for (const Case& c : cases) {
    std::vector<uint8_t> samples;
    if (c.t == 1) {
      samples = {0, 0, 0, 0, 1, 1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 3};
    } else if (c.t == 2) {
      samples = {0, 0, 0, 0, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3};
    } else {
      for (int i = 0; i < 16; ++i) samples.push_back(static_cast<uint8_t>(i < 8 ? 1 : c.t + 1));
    }
    const Levels image = MakeLevels(32, 1, [&](int32_t x, int32_t) {
      return x % 2 == 1 ? static_cast<uint8_t>(x / 2) : samples[x / 2];
    });
    const std::vector<uint8_t> two = Threshold(image, 2);
    const std::vector<uint8_t> three = Threshold(image, 3);
    for (int32_t x = 0; x < 32; ++x) {
      const int32_t v = image.At(x, 0);
      EXPECT_EQ(two[x], v >= c.t ? 1 : 0) << "t " << c.t << ", level " << v;
      EXPECT_EQ(three[x], v < c.zeroBelow ? 0 : (v < c.twoFrom ? 1 : 2))
          << "t " << c.t << ", level " << v;
    }
  }
}

TEST(ThresholdBlocks, ImagesWithASideBelow42AreOneBlock) {
  // Samples on 1 in the first 42 columns or rows and on 5 beyond: as one block the shares
  // are 0.42 and 0.58, level 4; cut into 42-pixel blocks every block would be uniform (8).
  struct Case {
    int32_t width, height;
    std::function<bool(int32_t, int32_t)> low;
  };
  const Case cases[] = {
      {100, 30, [](int32_t x, int32_t) { return x < 42; }},
      {30, 100, [](int32_t, int32_t y) { return y < 42; }},
      {42, 42, [](int32_t, int32_t y) { return y < 21; }},
  };
  for (const Case& c : cases) {
    const Levels image = ProbedLevels(c.width, c.height, [&](int32_t x, int32_t y) {
      return static_cast<uint8_t>(c.low(x, y) ? 1 : 5);
    });
    const std::vector<uint8_t> out = Threshold(image, 2);
    ExpectThreshold(image, out, 0, c.width, 0, c.height, 4);
  }
}

TEST(ThresholdBlocks, LastRowOfBlocksMayBeOnePixelHigh) {
  // 43 x 43 is 2 x 2 blocks. Rows 0 to 41 sample 9 only (uniform); row 42 alone, 11 samples
  // on 1 and 10 on 5, has level 4, which every block takes. As one block, row 42 would be
  // too small a share to lift the variance above the limit: 8 throughout.
  const Levels image = ProbedLevels(43, 43, [](int32_t x, int32_t y) {
    return static_cast<uint8_t>(y < 42 ? 9 : Alternate(x, 1, 5));
  });
  const std::vector<uint8_t> out = Threshold(image, 2);
  ExpectThreshold(image, out, 0, 43, 0, 43, 4);
}

TEST(ThresholdBlocks, BlocksTakeEverySecondColumnFromTheirFirst) {
  // 43 x 42: the last block column is 1 pixel wide and takes no samples, so its alternating 1
  // and 5 do not make it a level-4 block: all uniform, threshold 8.
  {
    const Levels image = ProbedLevels(43, 42, [](int32_t x, int32_t y) {
      return static_cast<uint8_t>(x < 42 ? 9 : (y % 2 == 0 ? 1 : 5));
    });
    const std::vector<uint8_t> out = Threshold(image, 2);
    ExpectThreshold(image, out, 0, 43, 0, 42, 8);
  }
  // 41 wide, one block: 20 samples per row at columns 0 to 38; column 40 is not one of them,
  // so its level 0 leaves the block uniform.
  {
    const Levels image = ProbedLevels(41, 41, [](int32_t x, int32_t) {
      return static_cast<uint8_t>(x < 40 ? 9 : 0);
    });
    const std::vector<uint8_t> out = Threshold(image, 2);
    ExpectThreshold(image, out, 0, 41, 0, 41, 8);
  }
}

TEST(ThresholdBlocks, OddWidthSharesAddUpToLessThanOne) {
  // 9 x 3, one block of 12 samples all on 12: the shares are counts x 2 / 9 / 3, so p[12] is
  // 8/9 and the variance (12 - 96/9)^2 x 8/9 = 1.58 lies above the limit. b is 0 up to
  // level 11, so the level is 10. Normalising by the number of samples would call it
  // uniform (8).
  const Levels image = ProbedLevels(9, 3, [](int32_t, int32_t) { return uint8_t{12}; });
  const std::vector<uint8_t> out = Threshold(image, 2);
  ExpectThreshold(image, out, 0, 9, 0, 3, 10);
}

// Uniform samples of 12 except block row 0's blocks listed in `levels` (column -> level,
// from samples about half on 1 and half on level + 1).
Levels WideImage(int32_t width, int32_t height, const std::vector<std::pair<int32_t, int>>& levels) {
  return ProbedLevels(width, height, [&](int32_t x, int32_t y) -> uint8_t {
    if (y < 42) {
      for (const auto& [col, level] : levels) {
        if (x / 42 == col) return Alternate(x, 1, static_cast<uint8_t>(level + 1));
      }
    }
    return 12;
  });
}

TEST(ThresholdBlocks, EightyOneBlockColumns) {
  // 3402 x 100: block columns 0 (level 3) and 80 (level 7) in block row 0, all else uniform.
  // Block (0, 0) keeps 3; every other block meets both levels and takes 3 + 1.
  const Levels image = WideImage(3402, 100, {{0, 3}, {80, 7}});
  const std::vector<uint8_t> out = Threshold(image, 2);
  ExpectThreshold(image, out, 0, 42, 0, 42, 3);
  ExpectThreshold(image, out, 42, 3402, 0, 42, 4);
  ExpectThreshold(image, out, 0, 3402, 42, 100, 4);
}

TEST(ThresholdBlocks, MoreThanEightyOneBlockColumns) {
  // 4000 x 50 has 96 block columns, the last 10 pixels wide. With nothing to the right of
  // column 80 but uniform blocks, its first 3402 columns come out as those of the same image
  // cut to 3402.
  const Levels wide = WideImage(4000, 50, {{0, 3}, {40, 7}});
  const Levels cut = WideImage(3402, 50, {{0, 3}, {40, 7}});
  const std::vector<uint8_t> wideOut = Threshold(wide, 2);
  const std::vector<uint8_t> cutOut = Threshold(cut, 2);
  for (int32_t y = 0; y < 50; ++y) {
    for (int32_t x = 0; x < 3402; ++x) {
      ASSERT_EQ(wideOut[y * wide.stride + x], cutOut[y * cut.stride + x]) << x << ", " << y;
    }
  }
  // Block row 0: 3 at column 0; columns 1 to 40 meet 3 and 7 (4); beyond, only 7 on the left.
  ExpectThreshold(wide, wideOut, 0, 42, 0, 42, 3);
  ExpectThreshold(wide, wideOut, 42, 41 * 42, 0, 42, 4);
  ExpectThreshold(wide, wideOut, 41 * 42, 4000, 0, 42, 7);
  // Block row 1 (8 rows) is uniform and meets both levels in the row before.
  ExpectThreshold(wide, wideOut, 0, 4000, 42, 50, 4);

  // A level only in column 90 reaches every block.
  const Levels far = WideImage(4000, 50, {{90, 6}});
  const std::vector<uint8_t> farOut = Threshold(far, 2);
  ExpectThreshold(far, farOut, 0, 4000, 0, 50, 6);
}

TEST(ThresholdBlocks, UniformImagesUseEightWhateverCameBefore) {
  struct Size {
    int32_t width, height;
  };
  for (const Size s : {Size{84, 84}, Size{130, 90}, Size{43, 43}, Size{10, 10}, Size{200, 42}}) {
    // First an image of level-3 blocks, thresholded with 3; the uniform image after it is
    // thresholded with 8 all the same, as every call starts from tables of its own.
    const Levels before = ProbedLevels(s.width, s.height, [](int32_t x, int32_t) {
      return Alternate(x, 1, 4);
    });
    const std::vector<uint8_t> beforeOut = Threshold(before, 2);
    ExpectThreshold(before, beforeOut, 0, s.width, 0, s.height, 3);

    const Levels uniform = ProbedLevels(s.width, s.height, [](int32_t, int32_t) {
      return uint8_t{3};
    });
    const std::vector<uint8_t> out = Threshold(uniform, 2);
    ExpectThreshold(uniform, out, 0, s.width, 0, s.height, 8);
  }
}

TEST(ThresholdBlocks, ThreeValuesInMultiBlockImages) {
  // A uniform 90 x 90 image thresholded with 8: levels 0 to 3 give 0, 4 to 9 give 1.
  const Levels image = ProbedLevels(90, 90, [](int32_t, int32_t) { return uint8_t{12}; });
  const std::vector<uint8_t> out = Threshold(image, 3);
  for (int32_t y = 0; y < 90; ++y) {
    for (int32_t x = 0; x < 90; ++x) {
      const int32_t v = image.At(x, y);
      ASSERT_EQ(out[y * image.stride + x], v < 4 ? 0 : (v < 10 ? 1 : 2)) << x << ", " << y;
    }
  }
}

// The two values packed by the defined loop: a mask from 0x80 moving right, OR-ed in for
// value 1, the next byte after every eighth pixel.
std::vector<uint8_t> LiteralPack(const std::vector<uint8_t>& values, size_t byteStride,
                                 int32_t width, int32_t height, size_t bitStride) {
  std::vector<uint8_t> packed(bitStride * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    size_t out = y * bitStride;
    uint8_t mask = 0x80;
    for (int32_t x = 0; x < width; ++x) {
      if (values[y * byteStride + x] == 1) packed[out] |= mask;
      if ((x + 1) % 8 == 0) {
        ++out;
        mask = 0x80;
      } else {
        mask = static_cast<uint8_t>(mask >> 1);
      }
    }
  }
  return packed;
}

TEST(ThresholdBlocksToBits, EqualsTheTwoValuesPacked) {
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  struct Size {
    int32_t width, height;
  };
  std::vector<Size> sizes = {{1, 1},  {7, 3},   {8, 8},   {9, 2},   {41, 50}, {42, 42},
                             {43, 43}, {84, 85}, {100, 30}, {130, 90}, {250, 130}};
  for (int i = 0; i < 12; ++i) {
    sizes.push_back({static_cast<int32_t>(1 + next() % 260), static_cast<int32_t>(1 + next() % 140)});
  }
  for (const Size size : sizes) {
    // Blocks of their own levels and spreads, so that thresholds differ from block to block
    // and their edges fall inside output bytes; a few stray values above 15.
    std::vector<uint32_t> blockSeed(64 * 64);
    for (uint32_t& b : blockSeed) b = next();
    const Levels image = MakeLevels(size.width, size.height, [&](int32_t x, int32_t y) {
      const uint32_t b = blockSeed[(y / 42 % 64) * 64 + x / 42 % 64];
      const uint32_t r = next();
      if (r % 997 == 0) return static_cast<uint8_t>(16 + r % 240);
      const int32_t centre = static_cast<int32_t>(b % 16);
      const int32_t spread = static_cast<int32_t>(b / 16 % 8);
      const int32_t v = centre + static_cast<int32_t>(r % (2 * spread + 1)) - spread;
      return static_cast<uint8_t>(v < 0 ? 0 : v > 15 ? 15 : v);
    });
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const std::vector<uint8_t> values = Threshold(image, 2);
    const size_t bitStride = ((static_cast<size_t>(size.width) + 7) / 8 + 3) & ~size_t{3};
    const std::vector<uint8_t> expected =
        LiteralPack(values, image.stride, size.width, size.height, bitStride);
    // Bytes past each row's pixels are left alone.
    std::vector<uint8_t> packed(expected.size(), 0);
    const size_t used = (static_cast<size_t>(size.width) + 7) / 8;
    for (size_t y = 0; y < static_cast<size_t>(size.height); ++y) {
      std::fill(packed.begin() + y * bitStride + used, packed.begin() + (y + 1) * bitStride,
                kUnwritten);
    }
    std::vector<uint8_t> expectedWithPadding = expected;
    for (size_t y = 0; y < static_cast<size_t>(size.height); ++y) {
      std::fill(expectedWithPadding.begin() + y * bitStride + used,
                expectedWithPadding.begin() + (y + 1) * bitStride, kUnwritten);
    }
    EXPECT_TRUE(ThresholdBlocksToBits(size.width, size.height, image.stride,
                                      image.bytes.data(), packed.data(), bitStride));
    EXPECT_EQ(packed, expectedWithPadding);
  }
}

// The tables are one block per call, taken before any pixel is mapped: a failed allocation or
// lock of it fails the call with no destination byte written and no block left behind, in
// every form, whether the image is one block or many block columns; the next call works.
TEST(ThresholdBlocks, TablesBlockFailureWritesNothing) {
  struct Form {
    const char* name;
    bool bits;
    int32_t outputLevels;
  };
  const Form forms[] = {{"two values", false, 2}, {"three values", false, 3}, {"bits", true, 2}};
  for (const int32_t width : {9, 130}) {
    const Levels image = ProbedLevels(width, 90, [](int32_t x, int32_t y) {
      return static_cast<uint8_t>((x / 42 * 5 + y / 42 * 3) % 16);
    });
    for (const Form& form : forms) {
      const auto run = [&](std::vector<uint8_t>& out) {
        return form.bits ? ThresholdBlocksToBits(image.width, image.height, image.stride,
                                                 image.bytes.data(), out.data(), image.stride)
                         : ThresholdBlocks(image.width, image.height, image.stride,
                                           image.bytes.data(), out.data(), form.outputLevels);
      };
      const std::vector<uint8_t> unwritten(image.bytes.size(), kUnwritten);
      for (const fault::Point point : {fault::Point::Allocate, fault::Point::Lock}) {
        SCOPED_TRACE(testing::Message() << form.name << ", width " << width << ", point "
                                        << static_cast<int>(point));
        fault::Reset();
        std::vector<uint8_t> clean = unwritten;
        ASSERT_TRUE(run(clean));
        EXPECT_EQ(fault::Calls(point), 1u);

        std::vector<uint8_t> out = unwritten;
        const test::BlockBalance balance;
        fault::Reset();
        fault::FailNth(point, 1);
        EXPECT_FALSE(run(out));
        fault::Reset();
        EXPECT_TRUE(balance.Balanced());
        EXPECT_EQ(out, unwritten);

        EXPECT_TRUE(run(out));
        EXPECT_EQ(out, clean);
      }
    }
  }
}

}  // namespace
}  // namespace dedovezir
