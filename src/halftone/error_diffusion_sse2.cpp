// The error diffusion with rows in flight: four rows at once in SSE2 registers, each row
// 48 pixels behind the one above. The levels and errors are those of the plain rows of
// error_diffusion.cpp, byte for byte. The WebAssembly build compiles this file too, with
// emscripten's SSE2 headers, which map each intrinsic onto WebAssembly's 128-bit vectors.
#include "halftone/error_diffusion_internal.h"

#ifdef DEDOVEZIR_DIFFUSION_WAVEFRONT

#include <emmintrin.h>
#ifdef __EMSCRIPTEN__
#include <wasm_simd128.h>
#endif

#include <cstddef>
#include <cstring>

namespace dedovezir::diffusion {

namespace {

// Several rows in flight, each kLag pixels behind the row above. A pixel needs the errors of
// the row above up to two pixels to its right; kLag leaves room to gather the inputs of the
// next stretch of kStretch pixels (the earlier rows' sums and the mapped source) while the
// current one is diffused, so that the registers never wait for the stores that gathered
// them, and is a whole number of stretches, so that every row's stretches begin at its
// first pixel. The rows go two to a register, three 16-bit channels and a spare lane each:
// a register carries six channel chains at once, and two registers twelve.
constexpr int32_t kPairs = 2;
static_assert(kRowsInFlight == 2 * kPairs);
constexpr size_t kStretch = 16;
constexpr size_t kLag = 3 * kStretch;
static_assert(kLag >= 2 * kStretch + 2 && kLag % kStretch == 0);

// Per pixel, the register works on t = 2 m, where m is the sum of weighted errors a channel
// has collected (-6096 .. 6096). Then m / 48 toward zero is t / 96 toward zero: a signed
// multiply-high by 10923 and a shift by 4 (which round down), plus one when t is negative.
constexpr int32_t kReciprocal = 10923;
constexpr int32_t kReciprocalShift = 4;

// An arithmetic shift right, as the registers do it (C++20 defines it so for negatives).
constexpr int32_t ShiftDown(int32_t v, int32_t bits) { return v >> bits; }

constexpr bool QuotientsByMultiplyHold() {
  for (int32_t m = -kMaxSum; m <= kMaxSum; ++m) {
    const int32_t t = 2 * m;
    const int32_t q = ShiftDown(ShiftDown(t * kReciprocal, 16), kReciprocalShift) + (t < 0);
    if (q != m / kDivisor) return false;
  }
  return true;
}
static_assert(QuotientsByMultiplyHold());

// The inputs of kStretch pixels of the rows in flight: per row the earlier rows' sums as
// 2 m, channels side by side (one spare entry, as a register reads four lanes for three),
// and per pair of rows the mapped source bytes as the register takes them, eight lanes a
// pixel (the upper row's three channels and a zero, then the lower row's). A row that has
// not begun reads sums and bases of 0: adjusted values and errors of 0, so that it begins
// with no error before it.
struct StretchInputs {
  int16_t sum[kRowsInFlight][3 * kStretch + 1];
  alignas(16) int16_t base[kPairs][8 * kStretch];
};

// Where a row's errors and levels of a stretch go first: at fixed places, which the steps
// reach with no pointer of their own per row (there are too few registers for eight); from
// here only the pixels inside the row are copied to it.
struct StretchOutputs {
  int16_t errors[3 * kStretch + 1];
  uint8_t levels[kStretch];
};

// The errors of the two pixels before, per pair of rows: lanes 0-2 the upper row's
// channels, 4-6 the lower row's, 3 and 7 spare (whatever they hold never reaches a stored
// error, a level or another lane).
struct PairState {
  alignas(16) int16_t e1[8];
  alignas(16) int16_t e2[8];
};

struct Wavefront {
  const Diffusion* d;
  // The channel maps, each in the 16-bit lane of its channel, so that the three lanes of a
  // pixel are the sum of three lookups; and the levels of two pixels by their step codes
  // (blue + 2 green + 4 red, the upper row's in the low four bits).
  uint64_t lanes[3][256];
  uint16_t levelPair[256];
  int32_t y0;  // the first row in flight
  // rows[0], rows[1]: the errors of rows y0 - 2 and y0 - 1; rows[2 + k]: row y0 + k.
  int16_t* rows[kRowsInFlight + 2];
  StretchInputs inputs[2];  // the current stretch's and the next one's
  StretchOutputs outputs[kRowsInFlight];
  PairState state[kPairs];
};

void PrepareWavefront(Wavefront& f, const Diffusion& d) {
  f.d = &d;
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) f.lanes[c][v] = uint64_t{d.maps[c][v]} << (16 * c);
  }
  for (int key = 0; key < 256; ++key) {
    const int upper = key & 15, lower = key >> 4;
    f.levelPair[key] = static_cast<uint16_t>(
        d.index.of[upper & 1][(upper >> 1) & 1][upper >> 2] |
        d.index.of[lower & 1][(lower >> 1) & 1][lower >> 2] << 8);
  }
}

// Hides a constant from the compiler, which would otherwise turn a multiply by it into
// several shifts and adds: more instructions, where these loops are bound by their number.
__m128i Opaque(__m128i v) {
#ifndef __EMSCRIPTEN__
  __asm__("" : "+x"(v));
#endif
  return v;
}

// The key of a pair of rows' step codes: the sum of the eight weighted steps (each pixel's
// code is below 16, the upper's, or a multiple of 16 below 256, the lower's, so the sum is
// the key).
uint32_t PairKey(__m128i steps, __m128i codeWeights) {
#ifdef __EMSCRIPTEN__
  // WebAssembly has no byte sums of absolute differences (emscripten builds one of ten
  // operations): a dot product into four 32-bit sums instead, then those added.
  const v128_t dots = wasm_i32x4_dot_i16x8(steps, codeWeights);
  const v128_t halves = wasm_i32x4_add(dots, wasm_i32x4_shuffle(dots, dots, 2, 3, 0, 1));
  return static_cast<uint32_t>(wasm_i32x4_extract_lane(halves, 0) +
                               wasm_i32x4_extract_lane(halves, 1));
#else
  // The byte sums of the two halves add up to the key.
  const __m128i codes = _mm_sad_epu8(_mm_mullo_epi16(steps, codeWeights), _mm_setzero_si128());
  return static_cast<uint32_t>(_mm_cvtsi128_si32(codes) +
                               _mm_cvtsi128_si32(_mm_unpackhi_epi64(codes, codes)));
#endif
}

// SumEarlierRows<2, 0> over a whole stretch, eight lanes at a time. The two kernel
// rows differ by 2 in every column, so the sum is the lower row's weights over both rows
// plus twice the plain sum of the row above: two multiplies per eight lanes instead of ten.
void SumStretch(const int16_t* last, const int16_t* older, int16_t* out) {
  static_assert(DiffusionKernel[1][0] == DiffusionKernel[2][0] + 2 &&
                DiffusionKernel[1][1] == DiffusionKernel[2][1] + 2 &&
                DiffusionKernel[1][2] == DiffusionKernel[2][2] + 2 &&
                DiffusionKernel[2][0] == 1 && DiffusionKernel[2][1] == 3 &&
                DiffusionKernel[2][2] == 5 && DiffusionKernel[2][3] == 3 &&
                DiffusionKernel[2][4] == 1 && DiffusionKernel[1][3] == DiffusionKernel[1][1] &&
                DiffusionKernel[1][4] == DiffusionKernel[1][0]);
  const __m128i three = Opaque(_mm_set1_epi16(3));
  const __m128i five = Opaque(_mm_set1_epi16(5));
  auto load = [](const int16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  for (size_t v = 0; v < 3 * kStretch; v += 8) {
    const __m128i a0 = load(last + v + 12), a1 = load(last + v + 9), a2 = load(last + v + 6),
                  a3 = load(last + v + 3), a4 = load(last + v);
    const __m128i b0 = load(older + v + 12), b1 = load(older + v + 9),
                  b2 = load(older + v + 6), b3 = load(older + v + 3), b4 = load(older + v);
    const __m128i outer = _mm_add_epi16(_mm_add_epi16(a0, b0), _mm_add_epi16(a4, b4));
    const __m128i inner = _mm_add_epi16(_mm_add_epi16(a1, b1), _mm_add_epi16(a3, b3));
    const __m128i middle = _mm_add_epi16(a2, b2);
    const __m128i above =
        _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(a0, a1), _mm_add_epi16(a3, a4)), a2);
    const __m128i sum = _mm_add_epi16(
        _mm_add_epi16(outer, _mm_mullo_epi16(inner, three)),
        _mm_add_epi16(_mm_mullo_epi16(middle, five), _mm_slli_epi16(above, 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + v), _mm_slli_epi16(sum, 1));
  }
}

// The inputs of row k for the `count` pixels from x0 (at most a stretch, all in the row).
void GatherInputs(const Wavefront& f, StretchInputs& in, int32_t k, size_t x0, size_t count) {
  const Diffusion& d = *f.d;
  const int16_t* last = f.rows[k + 1] + 3 * x0;
  const int16_t* older = f.rows[k] + 3 * x0;
  const uint8_t* src = d.source + static_cast<size_t>(f.y0 + k) * d.stride + 3 * x0;
  if (count == kStretch) {
    SumStretch(last, older, in.sum[k]);
  } else {
    SumEarlierRows<2, 0>(last, older, in.sum[k], count);
  }
  const uint64_t* blue = f.lanes[0];
  const uint64_t* green = f.lanes[1];
  const uint64_t* red = f.lanes[2];
  int16_t* const base = in.base[k / 2] + 4 * (k % 2);
  // With the count fixed for a whole stretch, the loop unrolls: no loop counter or pointer
  // steps among the lookups.
  auto lookUp = [&](size_t n) {
#pragma GCC unroll 16
    for (size_t i = 0; i < n; ++i) {
      const uint64_t lanes = blue[src[3 * i]] + green[src[3 * i + 1]] + red[src[3 * i + 2]];
      std::memcpy(base + 8 * i, &lanes, sizeof lanes);
    }
  };
  if (count == kStretch) {
    lookUp(kStretch);
  } else {
    lookUp(count);
  }
}

// kStretch steps of every row in flight: at step i, row k diffuses its pixel
// t0 + i - k kLag, storing its errors and levels in f.outputs[k].
void DiffuseStretch(Wavefront& f, const StretchInputs& inputs) {
  const __m128i reciprocal = _mm_set1_epi16(static_cast<int16_t>(kReciprocal));
  const __m128i twiceAfter = Opaque(_mm_set1_epi16(2 * kAfter));
  const __m128i twiceNext = Opaque(_mm_set1_epi16(2 * kNext));
  // a > 127 for blue and green, a > 42, 127, 212 for red; the spare lanes never step.
  // Compares in place of a multiply: the chain from one pixel's error to the next runs
  // through here.
  const __m128i above1 = _mm_setr_epi16(127, 127, 42, 32767, 127, 127, 42, 32767);
  const __m128i above2 = _mm_setr_epi16(32767, 32767, 127, 32767, 32767, 32767, 127, 32767);
  const __m128i above3 = _mm_setr_epi16(32767, 32767, 212, 32767, 32767, 32767, 212, 32767);
  // The sizes of the first step and of red's later ones, taken where a compare says.
  const __m128i firstStep = _mm_setr_epi16(255, 255, 85, 0, 255, 255, 85, 0);
  const __m128i laterSteps = _mm_set1_epi16(85);
  // The compare masks are -1: minus the steps, times the weights of the step code (the
  // lower row's four bits up).
  const __m128i codeWeights = Opaque(_mm_setr_epi16(-1, -2, -4, 0, -16, -32, -64, 0));
  const __m128i keepChannels = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);

  // Everything the steps touch, in locals: the level bytes they store may alias any memory
  // the compiler cannot see to be local.
  const uint16_t* const levelPair = f.levelPair;
  __m128i e1[kPairs], e2[kPairs];
  StretchOutputs* const out = f.outputs;
  for (int32_t p = 0; p < kPairs; ++p) {
    e1[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(f.state[p].e1));
    e2[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(f.state[p].e2));
  }
  auto loadPair = [](const int16_t* upper, const int16_t* lower) {
    const __m128d low =
        _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper)));
    return _mm_castpd_si128(_mm_loadh_pd(low, reinterpret_cast<const double*>(lower)));
  };
  for (size_t i = 0; i < kStretch; ++i) {
    for (int32_t p = 0; p < kPairs; ++p) {
      const int32_t upper = 2 * p;
      const __m128i sum = loadPair(inputs.sum[upper] + 3 * i, inputs.sum[upper + 1] + 3 * i);
      const __m128i base =
          _mm_load_si128(reinterpret_cast<const __m128i*>(inputs.base[p] + 8 * i));
      const __m128i t =
          _mm_add_epi16(_mm_add_epi16(sum, _mm_mullo_epi16(e2[p], twiceAfter)),
                        _mm_mullo_epi16(e1[p], twiceNext));
      // The chain from one pixel's error to the next runs through the multiply; the sign's
      // correction, which does not wait for it, goes into the base beside it.
      const __m128i lifted = _mm_sub_epi16(base, _mm_srai_epi16(t, 15));
      const __m128i shifted =
          _mm_srai_epi16(_mm_mulhi_epi16(t, reciprocal), kReciprocalShift);
      const __m128i adjusted = _mm_add_epi16(shifted, lifted);
      const __m128i over1 = _mm_cmpgt_epi16(adjusted, above1);
      const __m128i over2 = _mm_cmpgt_epi16(adjusted, above2);
      const __m128i over3 = _mm_cmpgt_epi16(adjusted, above3);
      const __m128i steps = _mm_add_epi16(_mm_add_epi16(over1, over2), over3);
      const __m128i error = _mm_sub_epi16(
          _mm_sub_epi16(adjusted, _mm_and_si128(over1, firstStep)),
          _mm_add_epi16(_mm_and_si128(over2, laterSteps), _mm_and_si128(over3, laterSteps)));
      e2[p] = e1[p];
      e1[p] = error;

      // Four lanes are stored for three: the spare one, zero, lands on the next pixel's
      // blue, which that pixel writes next (or on the zero margin after the last).
      const __m128i stored = _mm_and_si128(error, keepChannels);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out[upper].errors + 3 * i), stored);
      _mm_storeh_pi(reinterpret_cast<__m64*>(out[upper + 1].errors + 3 * i),
                    _mm_castsi128_ps(stored));

      const uint32_t pair = levelPair[PairKey(steps, codeWeights)];
      out[upper].levels[i] = static_cast<uint8_t>(pair);
      out[upper + 1].levels[i] = static_cast<uint8_t>(pair >> 8);
    }
  }
  for (int32_t p = 0; p < kPairs; ++p) {
    _mm_store_si128(reinterpret_cast<__m128i*>(f.state[p].e1), e1[p]);
    _mm_store_si128(reinterpret_cast<__m128i*>(f.state[p].e2), e2[p]);
  }
}

// Rows y0 .. y0 + kRowsInFlight - 1 together, stretch by stretch: row k's stretch at step
// t0 begins at its pixel t0 - k kLag.
void DiffuseRowsInFlight(Wavefront& f) {
  const Diffusion& d = *f.d;
  const ptrdiff_t width = static_cast<ptrdiff_t>(d.width);
  const ptrdiff_t stretch = static_cast<ptrdiff_t>(kStretch);
  const ptrdiff_t lag = static_cast<ptrdiff_t>(kLag);
  for (PairState& s : f.state) s = PairState{};
  for (StretchInputs& in : f.inputs) in = StretchInputs{};
  auto gather = [&](StretchInputs& inputs, ptrdiff_t t0) {
    for (int32_t k = 0; k < kRowsInFlight; ++k) {
      const ptrdiff_t x0 = t0 - k * lag;
      if (x0 >= 0 && x0 < width) {
        const ptrdiff_t count = width - x0 < stretch ? width - x0 : stretch;
        GatherInputs(f, inputs, k, static_cast<size_t>(x0), static_cast<size_t>(count));
      }
    }
  };
  gather(f.inputs[0], 0);
  size_t current = 0;
  for (ptrdiff_t t0 = 0; t0 < width + (kRowsInFlight - 1) * lag; t0 += stretch, current ^= 1) {
    gather(f.inputs[current ^ 1], t0 + stretch);
    DiffuseStretch(f, f.inputs[current]);
    // The pixels inside each row to the row: a whole stretch (of a fixed size, copied in a
    // few moves) or the end of the row.
    for (int32_t k = 0; k < kRowsInFlight; ++k) {
      const ptrdiff_t x0 = t0 - k * lag;
      if (x0 < 0 || x0 >= width) continue;
      int16_t* const errors = f.rows[2 + k] + 3 * (x0 + 2);
      uint8_t* const levels =
          d.destination + static_cast<size_t>(f.y0 + k) * d.levelStride + static_cast<size_t>(x0);
      if (x0 + stretch <= width) {
        std::memcpy(errors, f.outputs[k].errors, 3 * kStretch * sizeof(int16_t));
        std::memcpy(levels, f.outputs[k].levels, kStretch);
      } else {
        const size_t count = static_cast<size_t>(width - x0);
        std::memcpy(errors, f.outputs[k].errors, 3 * count * sizeof(int16_t));
        std::memcpy(levels, f.outputs[k].levels, count);
      }
    }
  }
}

}  // namespace

int32_t DiffuseInFlight(const Diffusion& d, int32_t firstRow, int16_t* (&rows)[kErrorRows]) {
  static_assert(kNarrowestInFlight == 4 * (kRowsInFlight - 1) * kLag);
  if (d.width < kNarrowestInFlight) return firstRow;
  Wavefront f;
  PrepareWavefront(f, d);
  int32_t y = firstRow;
  for (; y + kRowsInFlight <= d.height; y += kRowsInFlight) {
    f.y0 = y;
    for (int32_t r = 0; r < kRowsInFlight + 2; ++r) f.rows[r] = rows[r];
    DiffuseRowsInFlight(f);
    // The two rows written last become the rows before.
    int16_t* const oldest[2] = {rows[0], rows[1]};
    rows[0] = rows[kRowsInFlight];
    rows[1] = rows[kRowsInFlight + 1];
    rows[kRowsInFlight] = oldest[0];
    rows[kRowsInFlight + 1] = oldest[1];
  }
  return y;
}

}  // namespace dedovezir::diffusion

#endif  // DEDOVEZIR_DIFFUSION_WAVEFRONT
