#include "halftone/block_threshold.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/memory_block.h"

namespace dedovezir {

namespace {

// Share of levels 0 to 15 in a block, computed in double and rounded once to single, as the
// criterion expects: every block's result has to be reproducible bit for bit.
void LevelShares(const uint32_t counts[16], int32_t w, int32_t h, float p[16]) {
  for (int k = 0; k < 16; ++k) {
    p[k] = static_cast<float>(static_cast<double>(counts[k]) * 2.0 / static_cast<double>(w) /
                              static_cast<double>(h));
  }
}

// Output bounds of one block threshold t: value 0 below `low`, value 2 from `high`; the
// two-value rule only uses `high` = t.
struct PixelBounds {
  int32_t low;
  int32_t high;
};

PixelBounds BoundsFor(int32_t t, bool threeValues) {
  if (threeValues) return {(t / 3) * 2, t + (15 - t) / 3};
  return {0, t};
}

void MapBlock(const uint8_t* source, uint8_t* destination, size_t stride, int32_t w, int32_t h,
              PixelBounds bounds, bool threeValues) {
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* in = source + static_cast<size_t>(y) * stride;
    uint8_t* out = destination + static_cast<size_t>(y) * stride;
    if (threeValues) {
      for (int32_t x = 0; x < w; ++x) {
        const int32_t v = in[x];
        out[x] = static_cast<uint8_t>(v < bounds.low ? 0 : (v < bounds.high ? 1 : 2));
      }
    } else {
      for (int32_t x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(in[x] >= bounds.high ? 1 : 0);
    }
  }
}

}  // namespace

int32_t OtsuLevel(const float p[16], float limit) {
  float mean = 0.0f;
  for (int i = 0; i < 16; ++i) mean = mean + static_cast<float>(i) * p[i];

  float variance = 0.0f;
  for (int i = 0; i < 16; ++i) {
    const float d = mean - static_cast<float>(i);
    variance = variance + d * d * p[i];
  }
  if (variance <= limit) return UNIFORM_BLOCK;

  float b[16];
  float omega = 0.0f;
  float m = 0.0f;
  for (int k = 0; k < 16; ++k) {
    omega = omega + p[k];
    m = m + static_cast<float>(k) * p[k];
    // The bounds are the real numbers, not their nearest floats: the widened omega is
    // compared with the double literals.
    if (omega <= 0.0001 || omega >= 0.9999) {
      b[k] = 0.0f;
    } else {
      const float d = mean * omega - m;
      b[k] = d * d / (omega * (1.0f - omega));
    }
  }

  // Highest local maximum of b over 1 to 10, each run of equal values judged by the nearest
  // different values on both sides.
  for (int t = 10; t >= 1; --t) {
    float left = b[t];
    for (int j = t - 1; j >= 0; --j) {
      if (b[j] != b[t]) {
        left = b[j];
        break;
      }
    }
    float right = 0.0f;
    if (t < 10) {
      right = b[t];
      for (int j = t + 1; j <= 10; ++j) {
        if (b[j] != b[t]) {
          right = b[j];
          break;
        }
      }
    }
    if (left < b[t] && right < b[t]) return t;
  }
  return 10;
}

void BlockRowLevels(const uint8_t* rowStart, int32_t width, size_t stride, int32_t blockWidth,
                    int32_t rowCount, int32_t* out) {
  const int32_t columns = (width - 1) / blockWidth + 1;
  for (int32_t col = 0; col < columns; ++col) {
    const int32_t x0 = col * blockWidth;
    const int32_t w = col < columns - 1 ? blockWidth : width - x0;
    // Every second pixel from the block's first column: floor(w / 2) per row. Four sets of
    // counters take turns, so that runs of one level do not wait on the same counter; a
    // stray value above 15 goes to a counter of its own that no share reads.
    uint32_t counts[4][17] = {};
    const auto bucket = [](uint8_t v) { return v < 16 ? v : 16; };
    const int32_t sampleEnd = 2 * (w / 2);
    for (int32_t y = 0; y < rowCount; ++y) {
      const uint8_t* row = rowStart + static_cast<size_t>(y) * stride + x0;
      int32_t x = 0;
      for (; x + 8 <= sampleEnd; x += 8) {
        ++counts[0][bucket(row[x])];
        ++counts[1][bucket(row[x + 2])];
        ++counts[2][bucket(row[x + 4])];
        ++counts[3][bucket(row[x + 6])];
      }
      for (; x < sampleEnd; x += 2) ++counts[0][bucket(row[x])];
    }
    uint32_t total[16];
    for (int k = 0; k < 16; ++k) total[k] = counts[0][k] + counts[1][k] + counts[2][k] + counts[3][k];
    float p[16];
    LevelShares(total, w, rowCount, p);
    out[col] = OtsuLevel(p, VARIANCE_LIMIT);
  }
}

void FillBlockThreshold(int32_t column, int32_t columns, BlockTables& tables) {
  const int32_t* levels = tables.levelRow;
  const int32_t* next = tables.nextLevelRow;
  const int32_t* prev = tables.prevLevelRow;
  int32_t* thresholds = tables.thresholdRow;
  const int32_t v = levels[column];

  int32_t a = UNIFORM_BLOCK;
  bool mixed = false;
  const auto takeIn = [&](int32_t x) {
    if (a == UNIFORM_BLOCK) {
      a = x;
    } else if (x != a) {
      mixed = true;
      a = std::min(a, x);
    }
  };

  int32_t right = columns - 1;
  for (int32_t j = column + 1; j < columns; ++j) {
    if (levels[j] != UNIFORM_BLOCK) {
      a = levels[j];
      right = j;
      break;
    }
  }
  int32_t left = 0;
  for (int32_t j = column - 1; j >= 0; --j) {
    if (levels[j] != UNIFORM_BLOCK) {
      takeIn(levels[j]);
      left = j;
      break;
    }
  }
  for (int32_t j = left; j <= right; ++j) {
    if (next[j] != UNIFORM_BLOCK) takeIn(next[j]);
  }
  for (int32_t j = left; j <= right; ++j) {
    if (prev[j] != UNIFORM_BLOCK) takeIn(prev[j]);
  }

  int32_t t;
  if (a != UNIFORM_BLOCK && v == UNIFORM_BLOCK) {
    t = mixed ? a + 1 : a;
  } else if (a != UNIFORM_BLOCK) {
    t = a < v ? a + 1 : v;
  } else if (v != UNIFORM_BLOCK) {
    t = v;
  } else if (column > 0) {
    t = std::min(thresholds[column - 1], tables.prevThresholdRow[column]);
  } else {
    t = tables.prevThresholdRow[0];
  }
  if (t > MAX_THRESHOLD) t = MAX_THRESHOLD;
  thresholds[column] = t;
}

namespace {

// The block grid of an image: either side below one block makes the whole image one block.
struct BlockGrid {
  int32_t w0, h0;             // regular block width and height
  int32_t columns, rows;      // block columns and block rows
  int32_t lastWidth, lastHeight;
};

BlockGrid GridOf(int32_t width, int32_t height) {
  BlockGrid g;
  const bool oneBlock = width < BLOCK_SIZE || height < BLOCK_SIZE;
  g.w0 = oneBlock ? width : BLOCK_SIZE;
  g.h0 = oneBlock ? height : BLOCK_SIZE;
  g.columns = (width - 1) / g.w0 + 1;
  g.rows = (height - 1) / g.h0 + 1;
  g.lastWidth = width - (g.columns - 1) * g.w0;
  g.lastHeight = height - (g.rows - 1) * g.h0;
  return g;
}

// The five tables of BlockTables, `columns` entries each.
constexpr uint64_t kTableCount = 5;

// Rolls the tables through the block rows. For each block row, once the final threshold of
// every block column is set (left to right, as each fill reads the one before), hands the
// block row to mapRow(its first row, its height, the thresholds). The tables lie in one block
// taken for this pass and freed after it: false, before any mapRow, when it cannot be had.
template <typename MapRow>
bool WalkBlockRows(int32_t width, const BlockGrid& g, size_t stride, const uint8_t* source,
                   MapRow&& mapRow) {
  const size_t n = static_cast<size_t>(g.columns);
  platform::OwnedBlock block =
      platform::OwnedBlock::Allocate(kTableCount * uint64_t{n} * sizeof(int32_t));
  if (!block || block.Lock() == nullptr) return false;
  int32_t* const entries = reinterpret_cast<int32_t*>(block.data());
  BlockTables tables{entries, entries + n, entries + 2 * n, entries + 3 * n, entries + 4 * n};
  std::fill_n(tables.prevLevelRow, n, UNIFORM_BLOCK);
  std::fill_n(tables.prevThresholdRow, n, INITIAL_THRESHOLD);
  std::fill_n(tables.thresholdRow, n, INITIAL_THRESHOLD);

  BlockRowLevels(source, width, stride, g.w0, g.rows == 1 ? g.lastHeight : g.h0,
                 tables.levelRow);
  for (int32_t r = 0; r < g.rows; ++r) {
    const size_t rowOffset = static_cast<size_t>(r) * static_cast<size_t>(g.h0) * stride;
    const int32_t h = r < g.rows - 1 ? g.h0 : g.lastHeight;
    if (r == g.rows - 1) {
      std::fill_n(tables.nextLevelRow, n, UNIFORM_BLOCK);
    } else {
      const int32_t nextHeight = r + 1 < g.rows - 1 ? g.h0 : g.lastHeight;
      BlockRowLevels(source + rowOffset + static_cast<size_t>(g.h0) * stride, width, stride,
                     g.w0, nextHeight, tables.nextLevelRow);
    }
    for (int32_t col = 0; col < g.columns; ++col) FillBlockThreshold(col, g.columns, tables);
    mapRow(static_cast<size_t>(r) * static_cast<size_t>(g.h0), h,
           static_cast<const int32_t*>(tables.thresholdRow));
    std::copy_n(tables.thresholdRow, n, tables.prevThresholdRow);
    std::copy_n(tables.levelRow, n, tables.prevLevelRow);
    std::copy_n(tables.nextLevelRow, n, tables.levelRow);
  }
  return true;
}

// Eight pixels, value 1 for a level of at least t (1 to 10), as one byte, the first pixel in
// the top bit.
uint8_t PackEight(const uint8_t* in, int32_t t) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t v;
    std::memcpy(&v, in, sizeof v);
    constexpr uint64_t kTop = 0x8080808080808080u;
    // Byte by byte, (v | 128) - t keeps its top bit exactly when the low seven bits of v
    // are at least t (t < 128, so no byte borrows from the next); a v of 128 or more is
    // at least t anyway.
    const uint64_t atLeast = ((((v | kTop) - 0x0101010101010101u * static_cast<uint64_t>(t)) | v) &
                              kTop) >> 7;
    // Bit 8k (pixel k) moves to bit 63 - k; no two products share a bit, so nothing carries.
    return static_cast<uint8_t>((atLeast * 0x8040201008040201u) >> 56);
  } else {
    uint32_t byte = 0;
    for (int i = 0; i < 8; ++i) byte = byte << 1 | (in[i] >= t ? 1u : 0u);
    return static_cast<uint8_t>(byte);
  }
}

// One row of levels to bits, the thresholds changing every w0 pixels.
void PackRow(const uint8_t* in, int32_t width, int32_t w0, const int32_t* thresholds,
             uint8_t* out) {
  uint32_t pending = 0;  // bits not yet stored, the last pixel lowest
  int32_t count = 0;     // how many: 0 to 7
  const auto take = [&](uint8_t v, int32_t t) { pending = pending << 1 | (v >= t ? 1u : 0u); };
  const int64_t end = width;
  int64_t x = 0;
  for (int32_t col = 0; x < end; ++col) {
    const int32_t t = thresholds[col];
    const int64_t blockEnd = end - x < w0 ? end : x + w0;
    for (; count != 0 && x < blockEnd; ++x) {
      take(in[x], t);
      if (++count == 8) {
        *out++ = static_cast<uint8_t>(pending);
        pending = 0;
        count = 0;
      }
    }
    for (; blockEnd - x >= 8; x += 8) *out++ = PackEight(in + x, t);
    for (; x < blockEnd; ++x, ++count) take(in[x], t);
  }
  if (count != 0) *out = static_cast<uint8_t>(pending << (8 - count));
}

}  // namespace

bool ThresholdBlocks(int32_t width, int32_t height, size_t stride, const uint8_t* source,
                     uint8_t* destination, int32_t outputLevels) {
  if (width <= 0 || height <= 0) return true;
  if (source == nullptr || destination == nullptr) return false;
  const BlockGrid g = GridOf(width, height);
  const bool threeValues = outputLevels == 3;
  return WalkBlockRows(width, g, stride, source, [&](size_t firstRow, int32_t h,
                                                     const int32_t* t) {
    const size_t rowOffset = firstRow * stride;
    for (int32_t col = 0; col < g.columns; ++col) {
      const size_t offset = rowOffset + static_cast<size_t>(col) * static_cast<size_t>(g.w0);
      MapBlock(source + offset, destination + offset, stride,
               col < g.columns - 1 ? g.w0 : g.lastWidth, h, BoundsFor(t[col], threeValues),
               threeValues);
    }
  });
}

bool ThresholdBlocksToBits(int32_t width, int32_t height, size_t stride, const uint8_t* source,
                           uint8_t* packed, size_t packedStride) {
  if (width <= 0 || height <= 0) return true;
  if (source == nullptr || packed == nullptr) return false;
  const BlockGrid g = GridOf(width, height);
  return WalkBlockRows(width, g, stride, source, [&](size_t firstRow, int32_t h,
                                                     const int32_t* t) {
    for (int32_t y = 0; y < h; ++y) {
      const size_t row = firstRow + static_cast<size_t>(y);
      PackRow(source + row * stride, width, g.w0, t, packed + row * packedStride);
    }
  });
}

}  // namespace dedovezir
