/*
 * Checks the integer arithmetic behind the brightness curve from the bottom up: the table of prime
 * logarithms, the logarithm summed from it, the 256-entry table built for an exponent, and the
 * pass that applies a level to pixel rows. Expected values come from fixed numbers and from
 * floating-point logarithms and powers computed here. PrimesUpTo and TableFor feed several tests,
 * so a mistake in either shows in more than one place. Exponent2048 repeats the level-to-exponent
 * mapping, which the ApplyBrightnessCurve test then compares with the real one.
 */
#include "tone/brightness_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dedovezir {
namespace {

std::vector<int32_t> PrimesUpTo(int32_t limit) {
  std::vector<bool> composite(static_cast<size_t>(limit) + 1, false);
  std::vector<int32_t> primes;
  for (int32_t n = 2; n <= limit; ++n) {
    if (composite[n]) continue;
    primes.push_back(n);
    // Smaller multiples of n have a smaller prime factor and are already crossed out. The product
    // n * n fits in 32 bits up to n = 46340, far above the 509 used here.
    for (int32_t k = n * n; k <= limit; k += n) composite[k] = true;
  }
  return primes;
}

// The level a test asks for, as the curve's exponent in units of 1/2048.
int32_t Exponent2048(int32_t level) {
  // An exponent below 2048 brightens and one above darkens: 819 / 2048 is about 0.4 and lifts byte
  // 16 to 84. Level 3 reaches the default, exponent 1.
  switch (level) {
    case 1: return 819;
    case 2: return 1433;
    case 4: return 2662;
    case 5: return 3276;
    default: return 2048;
  }
}

std::vector<uint8_t> TableFor(int32_t level) {
  std::vector<uint8_t> table(256);
  BuildBrightnessTable(Exponent2048(level), table.data());
  return table;
}

TEST(PrimeLogTable, HoldsRoundedLogarithmsOfThePrimesTo509) {
  const std::vector<int32_t> primes = PrimesUpTo(509);
  // The sizes must agree before the loop, which indexes both lists with the same k.
  ASSERT_EQ(primes.size(), std::size(PrimeLogTable));
  for (size_t k = 0; k < primes.size(); ++k) {
    EXPECT_EQ(PrimeLogTable[k], std::lround(5000.0 * std::log(primes[k]))) << "prime " << primes[k];
  }
}

TEST(IntLog5000, CheckValues) {
  const struct {
    int32_t n, log;
  } cases[] = {{1, 0}, {2, 3466}, {255, 27706}, {509, 31162}, {510, 31172}};
  for (const auto& c : cases) EXPECT_EQ(IntLog5000(c.n), c.log) << "n = " << c.n;
}

// Repeated factors count each time: 12 gives 2 x 3466 + 5493 = 12425. The primes to 509 are enough
// because 510 and 511 are composite, so rest must end at 1.
TEST(IntLog5000, SumsThePrimeFactorsWithMultiplicityUpTo511) {
  const std::vector<int32_t> primes = PrimesUpTo(509);
  for (int32_t n = 1; n <= 511; ++n) {
    int32_t rest = n, expected = 0;
    for (size_t k = 0; k < primes.size(); ++k) {
      while (rest % primes[k] == 0) {
        rest /= primes[k];
        expected += PrimeLogTable[k];
      }
    }
    ASSERT_EQ(rest, 1);
    EXPECT_EQ(IntLog5000(n), expected) << "n = " << n;
  }
}

// These inputs lie above 511, where the sum can be incomplete. Up to 511 the gap cannot occur,
// since two primes of 29 or more multiply to at least 841.
TEST(IntLog5000, ARemainderThatIsNotOneTabledPrimeAddsNothing) {
  const struct {
    int32_t n, log;
  } cases[] = {
      {521, 0},                        // first prime beyond the table
      {2 * 521, 3466},                 // the small factor still counts
      {29 * 31, 0},                    // two large primes: no single match
      {4 * 29 * 31, 2 * 3466},
      {23 * 23, 2 * 15677},            // taken by the small primes
      {3 * 509, 5493 + 31162},
  };
  for (const auto& c : cases) EXPECT_EQ(IntLog5000(c.n), c.log) << "n = " << c.n;
}

TEST(BrightnessTable, ListedEntriesOfEachLevel) {
  const struct {
    int32_t level, in, out;
  } cases[] = {
      {1, 1, 28},    {1, 2, 37},    {1, 16, 84},   {1, 64, 147},  {1, 128, 194}, {1, 192, 228},
      {1, 253, 255}, {1, 254, 255}, {2, 1, 5},     {2, 2, 9},     {2, 16, 37},   {2, 64, 97},
      {2, 128, 158}, {2, 192, 209}, {2, 253, 254}, {2, 254, 255}, {4, 1, 0},     {4, 2, 0},
      {4, 16, 7},    {4, 64, 42},   {4, 128, 104}, {4, 192, 177}, {4, 253, 253}, {4, 254, 254},
      {5, 1, 0},     {5, 2, 0},     {5, 3, 0},     {5, 4, 0},     {5, 5, 0},     {5, 6, 1},
      {5, 16, 3},    {5, 64, 28},   {5, 128, 85},  {5, 192, 162}, {5, 253, 252}, {5, 254, 254},
      // Entries where the upward bias of the midpoint search shows.
      {1, 23, 98},   {1, 44, 127},  {4, 31, 17},   {5, 73, 35},
  };
  // Byte 23 at level 1 shows the bias: the real curve gives about 97.4, yet the table holds 98.
  for (const auto& c : cases) {
    EXPECT_EQ(TableFor(c.level)[c.in], c.out) << "level " << c.level << ", byte " << c.in;
  }
}

TEST(BrightnessTable, BlackAndWhiteStayAtEveryLevel) {
  for (int32_t level = 1; level <= 5; ++level) {
    const std::vector<uint8_t> table = TableFor(level);
    EXPECT_EQ(table[0], 0) << "level " << level;
    EXPECT_EQ(table[255], 255) << "level " << level;
  }
}

// White arrives early because of the upward bias. At level 1 the real curve gives about 254.2 for
// byte 253, which plain rounding would turn into 254, but the table holds 255.
TEST(BrightnessTable, Level1ReachesWhiteFrom253AndLevel2At254) {
  const std::vector<uint8_t> level1 = TableFor(1), level2 = TableFor(2);
  EXPECT_EQ(level1[252], 254);
  EXPECT_EQ(level2[253], 254);
  EXPECT_EQ(level2[254], 255);
}

// With exponent 1 the search must return each byte exactly, so the bias may not show here; the
// rounding test below leaves this level out.
TEST(BrightnessTable, Level3IsTheIdentity) {
  const std::vector<uint8_t> table = TableFor(3);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(table[v], v);
}

// Against plain nearest-integer rounding of the real curve, the integer search is at most one
// higher, and one higher for a few dozen entries per level.
TEST(BrightnessTable, IsTheRoundedCurveWithASlightUpwardBias) {
  for (int32_t level : {1, 2, 4, 5}) {
    const std::vector<uint8_t> table = TableFor(level);
    const double exponent = Exponent2048(level) / 2048.0;
    int higher = 0;
    for (int i = 0; i < 256; ++i) {
      const long nearest = std::lround(255.0 * std::pow(i / 255.0, exponent));
      const long difference = table[i] - nearest;
      EXPECT_TRUE(difference == 0 || difference == 1) << "level " << level << ", byte " << i;
      if (difference == 1) ++higher;
    }
    // The bounds pin how often the search rounds up, so plain rounding, with a count of 0, fails
    // as surely as a stronger bias.
    EXPECT_GE(higher, 46) << "level " << level;
    EXPECT_LE(higher, 62) << "level " << level;
  }
}

// Two rows of two pixels with a stride of 9: three bytes of row padding each.
struct CurveArea {
  static constexpr size_t kStride = 9;
  std::vector<uint8_t> bytes = {16, 64, 128, 192, 0, 255, 16, 64, 128,
                                1,  253, 254, 2,  23, 44, 99, 0, 255};
  // Two pixels take bytes 0 to 5 of each 9-byte row. The padding includes values such as 16 and 99
  // that the curve would change, so mapping it by mistake is noticed.
  bool IsPadding(size_t at) const { return at % kStride >= 6; }
};

TEST(ApplyBrightnessCurve, MapsEveryColourByteAndLeavesRowPadding) {
  CurveArea area;
  // The curve is applied in place, so the original bytes are copied first.
  const std::vector<uint8_t> before = area.bytes;
  const std::vector<uint8_t> table = TableFor(1);
  ApplyBrightnessCurve(1, 2, 2, CurveArea::kStride, area.bytes.data());
  for (size_t at = 0; at < before.size(); ++at) {
    const uint8_t expected = area.IsPadding(at) ? before[at] : table[before[at]];
    EXPECT_EQ(area.bytes[at], expected) << "byte " << at;
  }
  // Fixed numbers back up the loop, whose expected values come from the same table builder.
  EXPECT_EQ(area.bytes[0], 84);  // 16 at level 1
  EXPECT_EQ(area.bytes[1], 147);
  EXPECT_EQ(area.bytes[2], 194);
}

TEST(ApplyBrightnessCurve, LevelsOtherThan1245ChangeNothing) {
  for (int32_t level : {3, 0, 6, -1, 100, INT32_MIN, INT32_MAX}) {
    CurveArea area;
    const std::vector<uint8_t> before = area.bytes;
    ApplyBrightnessCurve(level, 2, 2, CurveArea::kStride, area.bytes.data());
    EXPECT_EQ(area.bytes, before) << "level " << level;
  }
}

// Level 5 would change these bytes, for example 64 to 28, so equality shows that no pixel was
// visited for a zero or negative size.
TEST(ApplyBrightnessCurve, NoRowsOrNoPixelsChangeNothing) {
  const struct {
    int32_t width, height;
  } cases[] = {{0, 2}, {2, 0}, {-1, 2}, {2, -1}};
  for (const auto& c : cases) {
    CurveArea area;
    const std::vector<uint8_t> before = area.bytes;
    ApplyBrightnessCurve(5, c.width, c.height, CurveArea::kStride, area.bytes.data());
    EXPECT_EQ(area.bytes, before) << c.width << " x " << c.height;
  }
}

}  // namespace
}  // namespace dedovezir
