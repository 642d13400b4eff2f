#include "halftone/error_diffusion.h"

#include <cstddef>
#include <utility>

#include "halftone/pattern_table.h"
#include "platform/memory_block.h"

namespace dedovezir {

namespace {
// Weights for the current row (offsets +1, +2) and the next two rows (offsets -2 to +2).
constexpr int32_t DiffusionKernel[3][5] = {
    {0, 0, 0, 7, 5},
    {3, 5, 7, 5, 3},
    {1, 3, 5, 3, 1},
};

constexpr int32_t Divisor() {
  int32_t sum = 0;
  for (const auto& kernelRow : DiffusionKernel) {
    for (const int32_t weight : kernelRow) sum += weight;
  }
  return sum;
}
constexpr int32_t kDivisor = Divisor();  // 48

// The pattern index of each combination of steps [blue 0/1][green 0/1][red 0..3].
struct StepIndex {
  uint8_t of[2][2][4];
};

StepIndex BuildStepIndex() {
  uint8_t table[64] = {};
  BuildPatternTable(255, table);
  StepIndex index{};
  for (int k = 15; k >= 0; --k) {
    const uint8_t* entry = table + 4 * k;
    index.of[entry[0] / 255][entry[1] / 255][entry[2] / 85] = static_cast<uint8_t>(k);
  }
  return index;
}

// The weighted errors that the two rows before reach a row with, for the three channels of
// each entry side by side (entry e, channel c at 3 e + c): out for entries 2 to width + 1,
// from the errors of the previous row (`last`) and of the row before it (`older`), each with
// two zero entries of margin at either end. Kernel column j carries an error j - 2 entries
// to the right, so entry e collects column j from entry e + 2 - j.
void SumEarlierRows(const int16_t* last, const int16_t* older, int16_t* out, size_t width) {
  const int32_t* k1 = DiffusionKernel[1];
  const int32_t* k2 = DiffusionKernel[2];
  for (size_t i = 0; i < 3 * width; ++i) {
    const int16_t* a = last + i;
    const int16_t* b = older + i;
    out[i + 6] = static_cast<int16_t>(
        k1[0] * a[12] + k1[1] * a[9] + k1[2] * a[6] + k1[3] * a[3] + k1[4] * a[0] +
        k2[0] * b[12] + k2[1] * b[9] + k2[2] * b[6] + k2[3] * b[3] + k2[4] * b[0]);
  }
}

// Every error lies in -127 .. 127: with errors that small, an accumulator (12 of them with
// weights summing to 48) adds at most 127 either way, so an adjusted value lies in
// -127 .. 382 and is at most 127 from the step chosen for it. The errors, and the sums of
// at most 48 x 127 = 6096 either way, therefore fit 16 bits and index small tables.
constexpr int32_t kMaxError = 127;
constexpr int32_t kMaxSum = kDivisor * kMaxError;
constexpr int32_t kLowestAdjusted = -kMaxError;
constexpr int32_t kHighestAdjusted = 255 + kMaxError;

// Every sum a pixel can see divided by 48 toward zero, looked up: fewer instructions on
// the chain from one pixel's error to the next than the multiply and shifts of a division.
struct Quotients {
  int8_t of[2 * kMaxSum + 1];
};

constexpr Quotients BuildQuotients() {
  Quotients q{};
  for (int32_t n = -kMaxSum; n <= kMaxSum; ++n) {
    q.of[n + kMaxSum] = static_cast<int8_t>(n / kDivisor);
  }
  return q;
}

// Red has four steps (0, 85, 170, 255, stepping at 43, 128 and 213): the step of every
// adjusted value a pixel can reach, and its error, looked up in place of three comparisons
// and a multiply.
struct RedSteps {
  uint8_t step[kHighestAdjusted - kLowestAdjusted + 1];
  int8_t error[kHighestAdjusted - kLowestAdjusted + 1];
};

constexpr RedSteps BuildRedSteps() {
  RedSteps r{};
  for (int32_t a = kLowestAdjusted; a <= kHighestAdjusted; ++a) {
    const int32_t step = (a >= 43) + (a >= 128) + (a >= 213);
    r.step[a - kLowestAdjusted] = static_cast<uint8_t>(step);
    r.error[a - kLowestAdjusted] = static_cast<int8_t>(a - 85 * step);
  }
  return r;
}

}  // namespace

int32_t ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height,
                       int32_t width, size_t stride, const uint8_t (*channelMaps)[256]) {
  static constexpr Quotients kQuotients = BuildQuotients();
  const int8_t* const quotient = kQuotients.of + kMaxSum;
  static constexpr RedSteps kRedSteps = BuildRedSteps();
  const uint8_t* const redStep = kRedSteps.step - kLowestAdjusted;
  const int8_t* const redError = kRedSteps.error - kLowestAdjusted;
  const StepIndex index = BuildStepIndex();
  uint8_t identity[3][256];
  if (channelMaps == nullptr) {
    for (int c = 0; c < 3; ++c) {
      for (int v = 0; v < 256; ++v) identity[c][v] = static_cast<uint8_t>(v);
    }
    channelMaps = identity;
  }
  const uint8_t* mapBlue = channelMaps[0];
  const uint8_t* mapGreen = channelMaps[1];
  const uint8_t* mapRed = channelMaps[2];

  // Three rows of width + 4 entries of three channels, pixel x at entry x + 2, the two
  // entries at either end zero margins: the errors of the previous row, those of the row
  // before it, and what both of them add up to for the current row. Each row's own errors
  // take the place of the oldest row once its sums are made. Errors pushed past either edge
  // or below the last row are dropped, so they are never stored. The entries are 16-bit and
  // fill half of the block, which keeps the size it has for 32-bit ones.
  const uint64_t pixels = width > 0 ? static_cast<uint64_t>(width) : 0;
  const size_t rowEntries = static_cast<size_t>(3 * (pixels + 4));
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(36 * (pixels + 4));
  if (!block) return 0;
  uint8_t* memory = block.Lock();
  if (memory == nullptr) return 0;
  int16_t* last = reinterpret_cast<int16_t*>(memory);
  int16_t* older = last + rowEntries;
  int16_t* const sums = older + rowEntries;

  // Per channel the nearest step is found on its own (by comparison for blue and green, by
  // lookup for red): the pattern colours are every combination of the steps and the
  // distance is a sum over the channels, so the nearest pattern is the nearest step in each
  // channel. The midpoints between steps are not whole numbers, so there are no ties.
  constexpr int32_t kNext = DiffusionKernel[0][3];   // the next pixel's share
  constexpr int32_t kAfter = DiffusionKernel[0][4];  // the one after
  const size_t levelStride = static_cast<size_t>((pixels + 3) & ~uint64_t{3});
  for (int32_t y = 0; y < height; ++y) {
    SumEarlierRows(last, older, sums, static_cast<size_t>(pixels));
    const uint8_t* in = source + static_cast<size_t>(y) * stride;
    uint8_t* levels = destination + static_cast<size_t>(y) * levelStride;
    const int16_t* sum = sums + 6;
    int16_t* error = older + 6;
    // Errors of the two pixels before, which the current row's weights pass on; as wide as
    // a pointer, since the sums they go into index tables.
    ptrdiff_t b1 = 0, b2 = 0, g1 = 0, g2 = 0, r1 = 0, r2 = 0;
    for (size_t x = 0; x < pixels; ++x, in += 3, sum += 3, error += 3) {
      const ptrdiff_t ab = mapBlue[in[0]] + quotient[sum[0] + kNext * b1 + kAfter * b2];
      const ptrdiff_t ag = mapGreen[in[1]] + quotient[sum[1] + kNext * g1 + kAfter * g2];
      const ptrdiff_t ar = mapRed[in[2]] + quotient[sum[2] + kNext * r1 + kAfter * r2];
      const ptrdiff_t blue = ab >= 128;
      const ptrdiff_t green = ag >= 128;
      const int32_t red = redStep[ar];
      b2 = b1;
      g2 = g1;
      r2 = r1;
      b1 = ab - 255 * blue;
      g1 = ag - 255 * green;
      r1 = redError[ar];
      error[0] = static_cast<int16_t>(b1);
      error[1] = static_cast<int16_t>(g1);
      error[2] = static_cast<int16_t>(r1);
      levels[x] = index.of[blue][green][red];
    }
    std::swap(last, older);
  }
  return 1;
}

int32_t ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height,
                       int32_t width, size_t stride) {
  return ErrorDiffusion(source, destination, height, width, stride, nullptr);
}

}  // namespace dedovezir
