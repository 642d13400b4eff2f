/*
 * Checks that BuildPatternTable writes sixteen four-byte entries, with blue, green and red set for
 * the given scale and the fourth byte left alone. Each case pairs a scale with one of two expected
 * tables.
 */
#include "halftone/pattern_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace dedovezir {
namespace {

using Entry = std::array<uint8_t, 3>;  // blue, green, red

constexpr Entry kScale1[16] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}, {0, 0, 2},
                               {1, 1, 0}, {1, 0, 2}, {0, 1, 1}, {0, 0, 3}, {1, 1, 1}, {1, 0, 3},
                               {0, 1, 2}, {1, 1, 2}, {0, 1, 3}, {1, 1, 3}};
// The steps of kScale1 with blue and green times 255 and red times 85, so {1, 0, 2} becomes {255,
// 0, 170}.
constexpr Entry kScale255[16] = {
    {0, 0, 0},     {255, 0, 0},     {0, 0, 85},    {255, 0, 85},    {0, 255, 0},   {0, 0, 170},
    {255, 255, 0}, {255, 0, 170},   {0, 255, 85},  {0, 0, 255},     {255, 255, 85}, {255, 0, 255},
    {0, 255, 170}, {255, 255, 170}, {0, 255, 255}, {255, 255, 255}};

struct ScaleCase {
  int32_t scale;
  const Entry* expected;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of ScaleCase.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "scale " << c.scale; }

class PatternTableTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(PatternTableTest, FillsColoursAndLeavesSpareByte) {
  uint8_t table[64];
  // Gives all 64 bytes different values, so a spare byte that was cleared or moved shows up.
  for (int i = 0; i < 64; ++i) table[i] = static_cast<uint8_t>(0xA0 + i);
  BuildPatternTable(GetParam().scale, table);
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((Entry{table[4 * k], table[4 * k + 1], table[4 * k + 2]}), GetParam().expected[k]);
    EXPECT_EQ(table[4 * k + 3], 0xA0 + 4 * k + 3);
  }
}

// Only exactly 1 selects the small scale; everything else is the 255 table.
INSTANTIATE_TEST_SUITE_P(Scales, PatternTableTest,
                         ::testing::Values(ScaleCase{1, kScale1}, ScaleCase{255, kScale255},
                                           ScaleCase{0, kScale255}, ScaleCase{2, kScale255},
                                           ScaleCase{-1, kScale255}, ScaleCase{256, kScale255}),
                         [](const ::testing::TestParamInfo<ScaleCase>& param) {
                           const int32_t scale = param.param.scale;
                           // Test names cannot contain a minus sign, so -1 becomes ScaleMinus1.
                           return (scale < 0 ? "ScaleMinus" : "Scale") +
                                  std::to_string(scale < 0 ? -scale : scale);
                         });

}  // namespace
}  // namespace dedovezir
