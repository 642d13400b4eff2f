#include "halftone/ink_trials.h"

#ifdef DEDOVEZIR_INK_TRIALS_SIMD128

#include <wasm_simd128.h>

#include <cstring>

namespace dedovezir {
namespace {

struct Pair {
  v128_t x, y;
};

// The errors of four pixels, stored as pairs, split into their coordinates.
inline Pair LoadErrors(const float* at) {
  const v128_t low = wasm_v128_load(at);       // pixels 0 and 1
  const v128_t high = wasm_v128_load(at + 4);  // pixels 2 and 3
  return {wasm_i32x4_shuffle(low, high, 0, 2, 4, 6), wasm_i32x4_shuffle(low, high, 1, 3, 5, 7)};
}

// The ink coordinates of four pixels, looked up by their indices: each index i picks the
// bytes 4 i to 4 i + 3 of a table of four floats.
inline Pair LoadInks(const Pair& table, const uint8_t* at) {
  const v128_t index = wasm_u32x4_extend_low_u16x8(wasm_u16x8_extend_low_u8x16(
      wasm_v128_load32_zero(at)));
  const v128_t bytes = wasm_i32x4_add(wasm_i32x4_mul(index, wasm_i32x4_splat(0x04040404)),
                                      wasm_i32x4_splat(0x03020100));
  return {wasm_i8x16_swizzle(table.x, bytes), wasm_i8x16_swizzle(table.y, bytes)};
}

// d . e summed as the search sums it: the first coordinate's term, then the second.
inline v128_t Dot(const Pair& d, v128_t ex, v128_t ey) {
  return wasm_f32x4_add(wasm_f32x4_mul(d.x, ex), wasm_f32x4_mul(d.y, ey));
}

constexpr HintBytes<uint32_t> kHints = MakeHintBytes<uint32_t>();

}  // namespace

bool InkTrialsRun() { return true; }

int32_t InkTrialsGain(const InkTrialCosts& costs, const float* errors, ptrdiff_t errorStride,
                      const uint8_t* inks, ptrdiff_t inkStride, int32_t from, int32_t to,
                      uint8_t* hint) {
  const Pair table{wasm_v128_load(costs.inkX), wasm_v128_load(costs.inkY)};
  const v128_t two = wasm_f32x4_splat(2.0f);
  const v128_t zero = wasm_f32x4_splat(0.0f);
  const v128_t toggleWeight = wasm_f32x4_splat(costs.toggleWeight);
  const v128_t tolerance = wasm_f32x4_splat(costs.tolerance);
  int32_t x = from;
  for (; x + 4 <= to; x += 4) {
    const float* e = errors + 2 * static_cast<ptrdiff_t>(x);
    const uint8_t* i = inks + x;
    const Pair own = LoadErrors(e);
    const Pair ink = LoadInks(table, i);
    v128_t gains = wasm_i32x4_splat(0);
    // To each ink: 2 d . e + |d|^2 (centre + tolerance), d = that ink less the pixel's.
    for (int32_t k = 0; k < 3; ++k) {
      const Pair d{wasm_f32x4_sub(wasm_f32x4_splat(costs.inkX[k]), ink.x),
                   wasm_f32x4_sub(wasm_f32x4_splat(costs.inkY[k]), ink.y)};
      const v128_t gain = wasm_f32x4_add(wasm_f32x4_mul(two, Dot(d, own.x, own.y)),
                                         wasm_f32x4_mul(Dot(d, d.x, d.y), toggleWeight));
      gains = wasm_v128_or(gains, wasm_f32x4_lt(gain, zero));
    }
    // With each neighbour: 2 d . (e - f) + 2 |d|^2 (centre - kernel at o) + |d|^2 tolerance,
    // d = the neighbour's ink less the pixel's.
    for (int32_t o = 0; o < 8; ++o) {
      const ptrdiff_t row = kNeighbourY[o];
      const Pair their = LoadErrors(e + row * errorStride + 2 * kNeighbourX[o]);
      const Pair theirInk = LoadInks(table, i + row * inkStride + kNeighbourX[o]);
      const Pair d{wasm_f32x4_sub(theirInk.x, ink.x), wasm_f32x4_sub(theirInk.y, ink.y)};
      const v128_t n2 = Dot(d, d.x, d.y);
      const v128_t dot = Dot(d, wasm_f32x4_sub(own.x, their.x), wasm_f32x4_sub(own.y, their.y));
      const v128_t swapCost =
          wasm_f32x4_mul(wasm_f32x4_mul(two, n2), wasm_f32x4_splat(costs.swapWeight[o]));
      const v128_t gain = wasm_f32x4_add(wasm_f32x4_add(wasm_f32x4_mul(two, dot), swapCost),
                                         wasm_f32x4_mul(n2, tolerance));
      gains = wasm_v128_or(gains, wasm_f32x4_lt(gain, zero));
    }
    std::memcpy(hint + x, &kHints.at[wasm_i32x4_bitmask(gains)], 4);
  }
  return x;
}

}  // namespace dedovezir

#endif  // DEDOVEZIR_INK_TRIALS_SIMD128
