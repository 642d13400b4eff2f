#include "halftone/error_diffusion.h"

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
void SumEarlierRows(const int32_t* last, const int32_t* older, int32_t* out, size_t width) {
  const int32_t* k1 = DiffusionKernel[1];
  const int32_t* k2 = DiffusionKernel[2];
  for (size_t i = 0; i < 3 * width; ++i) {
    const int32_t* a = last + i;
    const int32_t* b = older + i;
    out[i + 6] = k1[0] * a[12] + k1[1] * a[9] + k1[2] * a[6] + k1[3] * a[3] + k1[4] * a[0] +
                 k2[0] * b[12] + k2[1] * b[9] + k2[2] * b[6] + k2[3] * b[3] + k2[4] * b[0];
  }
}

}  // namespace

int32_t ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height,
                       int32_t width, size_t stride, const uint8_t (*channelMaps)[256]) {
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
  // or below the last row are dropped, so they are never stored.
  const uint64_t pixels = width > 0 ? static_cast<uint64_t>(width) : 0;
  const size_t rowInts = static_cast<size_t>(3 * (pixels + 4));
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(36 * (pixels + 4));
  if (!block) return 0;
  uint8_t* memory = block.Lock();
  if (memory == nullptr) return 0;
  int32_t* last = reinterpret_cast<int32_t*>(memory);
  int32_t* older = last + rowInts;
  int32_t* const sums = older + rowInts;

  // Per channel the nearest step is found by comparison: the pattern colours are every
  // combination of the steps and the distance is a sum over the channels, so the nearest
  // pattern is the nearest step in each channel. The midpoints between steps are not whole
  // numbers, so there are no ties.
  constexpr int32_t kNext = DiffusionKernel[0][3];   // the next pixel's share
  constexpr int32_t kAfter = DiffusionKernel[0][4];  // the one after
  const size_t levelStride = static_cast<size_t>((pixels + 3) & ~uint64_t{3});
  for (int32_t y = 0; y < height; ++y) {
    SumEarlierRows(last, older, sums, static_cast<size_t>(pixels));
    const uint8_t* in = source + static_cast<size_t>(y) * stride;
    uint8_t* levels = destination + static_cast<size_t>(y) * levelStride;
    const int32_t* sum = sums + 6;
    int32_t* error = older + 6;
    // Errors of the two pixels before, which the current row's weights pass on.
    int32_t b1 = 0, b2 = 0, g1 = 0, g2 = 0, r1 = 0, r2 = 0;
    for (size_t x = 0; x < pixels; ++x, in += 3, sum += 3, error += 3) {
      const int32_t ab = mapBlue[in[0]] + (sum[0] + kNext * b1 + kAfter * b2) / kDivisor;
      const int32_t ag = mapGreen[in[1]] + (sum[1] + kNext * g1 + kAfter * g2) / kDivisor;
      const int32_t ar = mapRed[in[2]] + (sum[2] + kNext * r1 + kAfter * r2) / kDivisor;
      const int32_t blue = ab >= 128;
      const int32_t green = ag >= 128;
      const int32_t red = (ar >= 43) + (ar >= 128) + (ar >= 213);
      b2 = b1;
      g2 = g1;
      r2 = r1;
      b1 = ab - 255 * blue;
      g1 = ag - 255 * green;
      r1 = ar - 85 * red;
      error[0] = b1;
      error[1] = g1;
      error[2] = r1;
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
