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
// Writes no other destination byte. Returns 0.
int32_t ThresholdBlocks(int32_t width, int32_t height, size_t stride, const uint8_t* source,
                        uint8_t* destination, int32_t outputLevels);

// The block level 1 to 10 of a level distribution, or UNIFORM_BLOCK.
int32_t OtsuLevel(const float p[16], float limit);

}  // namespace dedovezir
