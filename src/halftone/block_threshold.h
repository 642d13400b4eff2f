#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

constexpr int32_t BLOCK_SIZE = 42;
constexpr int32_t UNIFORM_BLOCK = 255;
constexpr int32_t INITIAL_THRESHOLD = 8;
constexpr float VARIANCE_LIMIT = 1.5f;
constexpr int32_t MAX_THRESHOLD = 10;

// Maps every pixel of the LevelImage `source` to 0 .. outputLevels - 1 (3 selects three
// values, anything else two), higher for lighter, at the same position in `destination`.
// Writes no other destination byte. The tables it works in are a block of its own, one entry
// per block column in each: false, with nothing written, when that block cannot be had (or a
// pointer is null); true otherwise, also for an empty area.
bool ThresholdBlocks(int32_t width, int32_t height, size_t stride, const uint8_t* source,
                     uint8_t* destination, int32_t outputLevels);

// The two-value result of ThresholdBlocks packed into bits: row y at packed + y x
// packedStride, most significant bit first, a set bit for value 1. Writes the first
// (width + 7) / 8 bytes of each row, the bits after the last pixel zero. Fails as
// ThresholdBlocks does.
bool ThresholdBlocksToBits(int32_t width, int32_t height, size_t stride, const uint8_t* source,
                           uint8_t* packed, size_t packedStride);

// The block level 1 to 10 of a level distribution, or UNIFORM_BLOCK.
int32_t OtsuLevel(const float p[16], float limit);

// Writes into out[col] the level of every block of one block row: blocks blockWidth wide
// (the last one what is left of width) and rowCount high, starting at rowStart.
void BlockRowLevels(const uint8_t* rowStart, int32_t width, size_t stride, int32_t blockWidth,
                    int32_t rowCount, int32_t* out);

// Block levels of the previous, current and next block rows, and the final thresholds of the
// previous and current block rows, one entry per block column. ThresholdBlocks points them
// into its own block, zero-filled, and each threshold pass sets every entry it reads.
struct BlockTables {
  int32_t* levelRow;
  int32_t* nextLevelRow;
  int32_t* prevLevelRow;
  int32_t* thresholdRow;
  int32_t* prevThresholdRow;
};

// Sets tables.thresholdRow[column] (entries 0 .. columns - 1 of every table are valid) from
// the block's own level, the nearest non-uniform levels around it and, for a block with no
// non-uniform neighbour, the thresholds to its left and of the previous block row.
void FillBlockThreshold(int32_t column, int32_t columns, BlockTables& tables);

}  // namespace dedovezir
