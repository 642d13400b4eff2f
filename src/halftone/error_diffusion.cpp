#include "halftone/error_diffusion.h"

#include <cstring>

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
}  // namespace

int32_t ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height,
                       int32_t width, size_t stride) {
  uint8_t table[64] = {};
  BuildPatternTable(255, table);
  int32_t divisor = 0;
  for (const auto& kernelRow : DiffusionKernel) {
    for (const int32_t weight : kernelRow) divisor += weight;
  }

  // Three channels x three rows of width + 4 accumulators; pixel x owns entry x + 2, so errors
  // pushed past either edge land in the margins and are dropped.
  const uint64_t pixels = width > 0 ? static_cast<uint64_t>(width) : 0;
  const size_t entries = static_cast<size_t>(pixels + 4);
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(36 * (pixels + 4));
  if (!block) return 0;
  uint8_t* memory = block.Lock();
  if (memory == nullptr) return 0;
  int32_t* const errors = reinterpret_cast<int32_t*>(memory);
  // rows[c][r]: row r of channel c (0 blue, 1 green, 2 red).
  int32_t* rows[3][3];
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) rows[c][r] = errors + static_cast<size_t>(3 * c + r) * entries;
  }

  const size_t levelStride = static_cast<size_t>((pixels + 3) & ~uint64_t{3});
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = source + static_cast<size_t>(y) * stride;
    uint8_t* levels = destination + static_cast<size_t>(y) * levelStride;
    for (int32_t x = 0; x < width; ++x) {
      const size_t own = static_cast<size_t>(x) + 2;
      int32_t adjusted[3];
      for (int c = 0; c < 3; ++c) {
        adjusted[c] = in[3 * static_cast<size_t>(x) + c] + rows[c][0][own] / divisor;
      }

      int32_t bestDistance = 999999;
      int32_t best = 0;
      for (int32_t k = 0; k < 16; ++k) {
        const uint8_t* entry = table + 4 * k;
        const int32_t db = adjusted[0] - entry[0];
        const int32_t dg = adjusted[1] - entry[1];
        const int32_t dr = adjusted[2] - entry[2];
        const int32_t d = dg * dg + dr * dr + db * db;
        if (d < bestDistance) {
          bestDistance = d;
          best = k;
        }
      }

      const uint8_t* chosen = table + 4 * best;
      for (int c = 0; c < 3; ++c) {
        const int32_t e = adjusted[c] - chosen[c];
        for (int r = 0; r < 3; ++r) {
          int32_t* acc = rows[c][r] + (own - 2);
          for (int j = 0; j < 5; ++j) acc[j] += DiffusionKernel[r][j] * e;
        }
      }
      levels[x] = static_cast<uint8_t>(best);
    }

    // Move the rows up one: the next row's errors become the current ones.
    for (int c = 0; c < 3; ++c) {
      std::memcpy(rows[c][0], rows[c][1], entries * sizeof(int32_t));
      std::memcpy(rows[c][1], rows[c][2], entries * sizeof(int32_t));
      std::memset(rows[c][2], 0, entries * sizeof(int32_t));
    }
  }
  return 1;
}

}  // namespace dedovezir
