#include "halftone/pattern_table.h"

namespace dedovezir {

const uint8_t DitherMatrix[4][4] = {
    {0, 128, 32, 160},
    {192, 64, 224, 96},
    {48, 176, 16, 144},
    {240, 112, 208, 80},
};

namespace {
// Blue, green and red steps of each entry at scale 1, in index order.
constexpr uint8_t kPatternSteps[16][3] = {
    {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}, {0, 0, 2}, {1, 1, 0}, {1, 0, 2},
    {0, 1, 1}, {0, 0, 3}, {1, 1, 1}, {1, 0, 3}, {0, 1, 2}, {1, 1, 2}, {0, 1, 3}, {1, 1, 3},
};
}  // namespace

void BuildPatternTable(int32_t scale, uint8_t table[64]) {
  // Blue and green have two steps (0, 255), red four (0, 85, 170, 255).
  const uint8_t blueGreenStep = scale == 1 ? 1 : 255;
  const uint8_t redStep = scale == 1 ? 1 : 85;
  for (int k = 0; k < 16; ++k) {
    table[4 * k + 0] = static_cast<uint8_t>(kPatternSteps[k][0] * blueGreenStep);
    table[4 * k + 1] = static_cast<uint8_t>(kPatternSteps[k][1] * blueGreenStep);
    table[4 * k + 2] = static_cast<uint8_t>(kPatternSteps[k][2] * redStep);
  }
}

}  // namespace dedovezir
