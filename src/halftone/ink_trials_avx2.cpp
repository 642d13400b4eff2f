#include "halftone/ink_trials.h"

#ifdef DEDOVEZIR_INK_TRIALS_AVX2

#include <immintrin.h>

#include <cstring>

// On every function that touches a 256-bit register, as in error_diffusion_avx2.cpp: the
// rest of the library stays baseline code. Every load is the unaligned form.
#define DEDOVEZIR_AVX2 __attribute__((target("avx2")))

namespace dedovezir {
namespace {

struct Pair {
  __m256 x, y;
};

// The errors of eight pixels, stored as pairs, split into their coordinates in pixel order.
DEDOVEZIR_AVX2 inline Pair LoadErrors(const float* at) {
  const __m256 low = _mm256_loadu_ps(at);       // pixels 0-3
  const __m256 high = _mm256_loadu_ps(at + 8);  // pixels 4-7
  // Within each 128-bit half: pixels 0 1 4 5 | 2 3 6 7; the 64-bit swap puts them in order.
  const __m256 x = _mm256_shuffle_ps(low, high, 0x88);
  const __m256 y = _mm256_shuffle_ps(low, high, 0xDD);
  return {_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(x), 0xD8)),
          _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(y), 0xD8))};
}

// The ink coordinates of eight pixels, looked up by their indices.
DEDOVEZIR_AVX2 inline Pair LoadInks(const Pair& table, const uint8_t* at) {
  const __m256i index =
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
  return {_mm256_permutevar8x32_ps(table.x, index), _mm256_permutevar8x32_ps(table.y, index)};
}

// d . e and |d|^2 summed as the search sums them: the first coordinate's term, then the second.
DEDOVEZIR_AVX2 inline __m256 Dot(const Pair& d, __m256 ex, __m256 ey) {
  return _mm256_add_ps(_mm256_mul_ps(d.x, ex), _mm256_mul_ps(d.y, ey));
}

constexpr HintBytes<uint64_t> kHints = MakeHintBytes<uint64_t>();

}  // namespace

bool InkTrialsRun() { return __builtin_cpu_supports("avx2"); }

DEDOVEZIR_AVX2 int32_t InkTrialsGain(const InkTrialCosts& costs, const float* errors,
                                     ptrdiff_t errorStride, const uint8_t* inks,
                                     ptrdiff_t inkStride, int32_t from, int32_t to,
                                     uint8_t* hint) {
  const float nan = __builtin_nanf("");
  const Pair table{_mm256_setr_ps(costs.inkX[0], costs.inkX[1], costs.inkX[2], costs.inkX[3],
                                  nan, nan, nan, nan),
                   _mm256_setr_ps(costs.inkY[0], costs.inkY[1], costs.inkY[2], costs.inkY[3],
                                  nan, nan, nan, nan)};
  const __m256 two = _mm256_set1_ps(2.0f);
  const __m256 zero = _mm256_setzero_ps();
  const __m256 toggleWeight = _mm256_set1_ps(costs.toggleWeight);
  const __m256 tolerance = _mm256_set1_ps(costs.tolerance);
  int32_t x = from;
  for (; x + 8 <= to; x += 8) {
    const float* e = errors + 2 * static_cast<ptrdiff_t>(x);
    const uint8_t* i = inks + x;
    const Pair own = LoadErrors(e);
    const Pair ink = LoadInks(table, i);
    __m256 gains = zero;
    // To each ink: 2 d . e + |d|^2 (centre + tolerance), d = that ink less the pixel's (zero
    // for its own, which gains nothing).
    for (int32_t k = 0; k < 3; ++k) {
      const Pair d{_mm256_sub_ps(_mm256_set1_ps(costs.inkX[k]), ink.x),
                   _mm256_sub_ps(_mm256_set1_ps(costs.inkY[k]), ink.y)};
      const __m256 gain = _mm256_add_ps(_mm256_mul_ps(two, Dot(d, own.x, own.y)),
                                        _mm256_mul_ps(Dot(d, d.x, d.y), toggleWeight));
      gains = _mm256_or_ps(gains, _mm256_cmp_ps(gain, zero, _CMP_LT_OQ));
    }
    // With each neighbour: 2 d . (e - f) + 2 |d|^2 (centre - kernel at o) + |d|^2 tolerance,
    // d = the neighbour's ink less the pixel's.
    for (int32_t o = 0; o < 8; ++o) {
      const ptrdiff_t row = kNeighbourY[o];
      const Pair their = LoadErrors(e + row * errorStride + 2 * kNeighbourX[o]);
      const Pair theirInk = LoadInks(table, i + row * inkStride + kNeighbourX[o]);
      const Pair d{_mm256_sub_ps(theirInk.x, ink.x), _mm256_sub_ps(theirInk.y, ink.y)};
      const __m256 n2 = Dot(d, d.x, d.y);
      const __m256 dot =
          Dot(d, _mm256_sub_ps(own.x, their.x), _mm256_sub_ps(own.y, their.y));
      const __m256 swapCost =
          _mm256_mul_ps(_mm256_mul_ps(two, n2), _mm256_set1_ps(costs.swapWeight[o]));
      const __m256 gain = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(two, dot), swapCost),
                                        _mm256_mul_ps(n2, tolerance));
      gains = _mm256_or_ps(gains, _mm256_cmp_ps(gain, zero, _CMP_LT_OQ));
    }
    std::memcpy(hint + x, &kHints.at[_mm256_movemask_ps(gains)], 8);
  }
  return x;
}

}  // namespace dedovezir

#endif  // DEDOVEZIR_INK_TRIALS_AVX2
