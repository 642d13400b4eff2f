#include "tone/brightness_curve.h"

namespace dedovezir {

const int32_t PrimeLogTable[97] = {
    3466,  5493,  8047,  9730,  11989, 12825, 14166, 14722, 15677, 16836,  // 2 .. 29
    17170, 18055, 18568, 18806, 19251, 19851, 20388, 20554, 21023, 21313,  // 31 .. 71
    21452, 21847, 22094, 22443, 22874, 23076, 23174, 23364, 23457, 23637,  // 73 .. 113
    24221, 24376, 24600, 24672, 25020, 25086, 25281, 25469, 25590, 25766,  // 127 .. 173
    25937, 25992, 26261, 26313, 26416, 26467, 26759, 27036, 27125, 27169,  // 179 .. 229
    27255, 27382, 27424, 27627, 27745, 27861, 27974, 28011, 28120, 28192,  // 233 .. 281
    28227, 28401, 28634, 28699, 28731, 28795, 29011, 29100, 29247, 29275,  // 283 .. 349
    29332, 29417, 29527, 29608, 29688, 29740, 29818, 29920, 29970, 30069,  // 353 .. 409
    30189, 30213, 30331, 30354, 30422, 30468, 30535, 30623, 30667, 30689,  // 419 .. 463
    30732, 30859, 30941, 30982, 31063, 31103, 31162,                       // 467 .. 509
};

namespace {

// The primes below 29 in table order, then a sentinel 1 that divides everything and so ends
// every trial division.
constexpr int32_t kSmallPrimes[10] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 1};
constexpr int32_t kSmallPrimeCount = 9;
constexpr int32_t kLargestTabledPrime = 509;

// Trial division by 3 and then by 5 .. 23 up to the sentinel; exact for odd j below 529.
bool IsOddPrimeBelow529(int32_t j) {
  if (j % 3 == 0) return false;
  int32_t k = 2;
  while (j % kSmallPrimes[k] != 0) ++k;
  return kSmallPrimes[k] == 1;
}

struct CurveLevel {
  int32_t level;
  int32_t exponentPercent;
};
constexpr CurveLevel kLevels[4] = {{1, 40}, {2, 70}, {4, 130}, {5, 160}};

int32_t ExponentPercentFor(int32_t level) {
  for (const CurveLevel& entry : kLevels) {
    if (entry.level == level) return entry.exponentPercent;
  }
  return 100;
}

}  // namespace

int32_t IntLog5000(int32_t n) {
  if (n < 1) return 0;  // no logarithm; also keeps the division loop from running forever
  int32_t sum = 0;
  for (int32_t k = 0; k < kSmallPrimeCount; ++k) {
    while (n % kSmallPrimes[k] == 0) {
      n /= kSmallPrimes[k];
      sum += PrimeLogTable[k];
    }
    if (n == 1) return sum;
  }
  // No factor up to 23 remains: n counts only when it is itself one prime up to 509.
  int32_t index = kSmallPrimeCount;
  for (int32_t j = 29; j <= kLargestTabledPrime; j += 2) {
    if (n == j) return sum + PrimeLogTable[index];
    if (IsOddPrimeBelow529(j)) ++index;
  }
  return sum;
}

void BuildBrightnessTable(int32_t exponent2048, uint8_t table[256]) {
  const int32_t g = exponent2048;
  table[0] = 0;
  table[255] = 255;
  // Each entry is the smallest k whose midpoint k + 1/2 lies above the curve, compared in
  // logarithms scaled by 5000 x 2048: log(2k + 1) - log(510) > g / 2048 x (log i - log 255),
  // with a bias of 15000 / 2048 that rounds slightly upward.
  const int32_t K = 27706 * g - 63855256;
  int32_t m = 1;
  int32_t T = 2048 * IntLog5000(m) + K;
  for (int32_t i = 1; i <= 254; ++i) {
    const int32_t V = g * IntLog5000(i);
    // m = 511 gives 255, the largest byte; the five exponents never need more.
    while (T <= V && m < 511) {
      m += 2;
      T = 2048 * IntLog5000(m) + K;
    }
    table[i] = static_cast<uint8_t>((m - 1) / 2);
  }
}

void BuildBrightnessCurveTable(int32_t level, uint8_t table[256]) {
  BuildBrightnessTable(ExponentPercentFor(level) * 2048 / 100, table);
}

void ApplyBrightnessCurve(int32_t level, int32_t width, int32_t height, size_t stride,
                          uint8_t* pixels) {
  if (width <= 0 || height <= 0) return;
  uint8_t table[256];
  BuildBrightnessCurveTable(level, table);
  const size_t rowBytes = 3 * static_cast<size_t>(width);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    for (size_t x = 0; x < rowBytes; ++x) row[x] = table[row[x]];
  }
}

}  // namespace dedovezir
