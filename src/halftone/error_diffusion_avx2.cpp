// The error diffusion with eight rows in flight in AVX2 registers, four rows to a register,
// each row 48 pixels behind the one above: the scheme of error_diffusion_sse2.cpp at twice
// the width. Compiled for AVX2 function by function (the rest of the library stays baseline
// x86-64) and taken only where the processor has it; the levels and errors are those of the
// plain rows, byte for byte. Integer lanes only: no fused multiply-add can arise.
#include "halftone/error_diffusion_internal.h"

#ifdef DEDOVEZIR_DIFFUSION_AVX2

#include <immintrin.h>

#include <cstddef>
#include <cstring>

// On every function that touches a 256-bit register. Not a per-file flag: the header code
// this file instantiates (the shared templates, the standard library's inline functions)
// must stay baseline code, as the linker keeps one copy of each for the whole library.
// No data is 32-byte aligned and every load and store is the unaligned form: 64-bit Windows
// keeps the stack 16-byte aligned, and GCC does not realign it for 32-byte data (the 64-bit
// MinGW build also has the assembler turn the compiler's own aligned moves, its spills, into
// unaligned ones).
#define DEDOVEZIR_AVX2 __attribute__((target("avx2")))

namespace dedovezir::diffusion {

namespace {

// Four rows to a register, three 16-bit channels and a spare lane each: two registers carry
// 24 channel chains. The stretch and the lag are those of the 128-bit rows.
constexpr int32_t kRows = kRowsInFlight256;
constexpr int32_t kQuads = kRows / 4;
static_assert(kRows == 4 * kQuads && kQuads == 2);
constexpr size_t kStretch = 16;
constexpr size_t kLag = 3 * kStretch;
static_assert(kLag >= 2 * kStretch + 2 && kLag % kStretch == 0);

// m / 48 toward zero, with t = 2 m: a multiply-high by 10923, a shift by 4 and one more when
// t is negative (proved for every sum in error_diffusion_sse2.cpp; checked again here).
constexpr int32_t kReciprocal = 10923;
constexpr int32_t kReciprocalShift = 4;

constexpr bool QuotientsByMultiplyHold() {
  for (int32_t m = -kMaxSum; m <= kMaxSum; ++m) {
    const int32_t t = 2 * m;
    const int32_t q = ((t * kReciprocal) >> 16 >> kReciprocalShift) + (t < 0);
    if (q != m / kDivisor) return false;
  }
  return true;
}
static_assert(QuotientsByMultiplyHold());

// The inputs of kStretch pixels: per row the earlier rows' sums as 2 m, channels side by
// side (one spare entry, as a register reads four lanes for three), and per four rows the
// mapped source, sixteen lanes a pixel (each row's three channels and a zero, top row
// first). A row that has not begun reads zeros: it begins with no error before it.
struct StretchInputs {
  int16_t sum[kRows][3 * kStretch + 1];
  int16_t base[kQuads][16 * kStretch];
};

// A row's errors and levels of a stretch, at fixed places, copied to the row after.
struct StretchOutputs {
  int16_t errors[3 * kStretch + 1];
  uint8_t levels[kStretch];
};

// The errors of the two pixels before, per four rows (lanes 4 j .. 4 j + 2 row j's, every
// fourth lane spare).
struct QuadState {
  int16_t e1[16];
  int16_t e2[16];
};

struct Wavefront {
  const Diffusion* d;
  // The channel maps, each in the 16-bit lane of its channel; and the pattern index by step
  // code (blue + 2 green + 4 red), in both halves of a register for a byte shuffle.
  uint64_t lanes[3][256];
  uint8_t levelOfCode[32];
  int32_t y0;
  // rows[0], rows[1]: the errors of rows y0 - 2 and y0 - 1; rows[2 + k]: row y0 + k.
  int16_t* rows[kRows + 2];
  StretchInputs inputs[2];
  StretchOutputs outputs[kRows];
  QuadState state[kQuads];
};

void PrepareWavefront(Wavefront& f, const Diffusion& d) {
  f.d = &d;
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) f.lanes[c][v] = uint64_t{d.maps[c][v]} << (16 * c);
  }
  for (int code = 0; code < 32; ++code) {
    const int k = code & 15;
    f.levelOfCode[code] = d.index.of[k & 1][(k >> 1) & 1][k >> 2];
  }
}

// A constant the compiler must not turn into shifts and adds (more instructions, where the
// loop is bound by their number).
DEDOVEZIR_AVX2 __m256i Opaque(__m256i v) {
  __asm__("" : "+x"(v));
  return v;
}

DEDOVEZIR_AVX2 __m256i Load(const int16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// SumEarlierRows<2, 0> over a whole stretch, sixteen lanes at a time, by the folding of
// error_diffusion_sse2.cpp's SumStretch (the lower kernel row's weights over both rows plus
// twice the plain sum of the row above).
DEDOVEZIR_AVX2 void SumStretch(const int16_t* last, const int16_t* older, int16_t* out) {
  static_assert(DiffusionKernel[1][0] == DiffusionKernel[2][0] + 2 &&
                DiffusionKernel[1][1] == DiffusionKernel[2][1] + 2 &&
                DiffusionKernel[1][2] == DiffusionKernel[2][2] + 2 &&
                DiffusionKernel[2][0] == 1 && DiffusionKernel[2][1] == 3 &&
                DiffusionKernel[2][2] == 5 && DiffusionKernel[2][3] == 3 &&
                DiffusionKernel[2][4] == 1 && DiffusionKernel[1][3] == DiffusionKernel[1][1] &&
                DiffusionKernel[1][4] == DiffusionKernel[1][0]);
  static_assert(3 * kStretch % 16 == 0);
  const __m256i three = Opaque(_mm256_set1_epi16(3));
  const __m256i five = Opaque(_mm256_set1_epi16(5));
  for (size_t v = 0; v < 3 * kStretch; v += 16) {
    const __m256i a0 = Load(last + v + 12), a1 = Load(last + v + 9), a2 = Load(last + v + 6),
                  a3 = Load(last + v + 3), a4 = Load(last + v);
    const __m256i b0 = Load(older + v + 12), b1 = Load(older + v + 9),
                  b2 = Load(older + v + 6), b3 = Load(older + v + 3), b4 = Load(older + v);
    const __m256i outer =
        _mm256_add_epi16(_mm256_add_epi16(a0, b0), _mm256_add_epi16(a4, b4));
    const __m256i inner =
        _mm256_add_epi16(_mm256_add_epi16(a1, b1), _mm256_add_epi16(a3, b3));
    const __m256i middle = _mm256_add_epi16(a2, b2);
    const __m256i above = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_add_epi16(a0, a1), _mm256_add_epi16(a3, a4)), a2);
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(outer, _mm256_mullo_epi16(inner, three)),
        _mm256_add_epi16(_mm256_mullo_epi16(middle, five), _mm256_slli_epi16(above, 1)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + v), _mm256_slli_epi16(sum, 1));
  }
}

// The earlier rows' sums of a stretch cut short by the row's end, one entry at a time.
void SumPart(const int16_t* last, const int16_t* older, int16_t* out, size_t count) {
  const int32_t* k1 = DiffusionKernel[1];
  const int32_t* k2 = DiffusionKernel[2];
  for (size_t i = 0; i < 3 * count; ++i) {
    const int16_t* a = last + i;
    const int16_t* b = older + i;
    out[i] = static_cast<int16_t>(
        2 * (k1[0] * a[12] + k1[1] * a[9] + k1[2] * a[6] + k1[3] * a[3] + k1[4] * a[0] +
             k2[0] * b[12] + k2[1] * b[9] + k2[2] * b[6] + k2[3] * b[3] + k2[4] * b[0]));
  }
}

// The mapped source of `count` pixels into the register layout, 16 lanes a pixel apart.
template <size_t Count>
void LookUpStretch(const uint64_t (&lanes)[3][256], const uint8_t* src, int16_t* base) {
#pragma GCC unroll 16
  for (size_t i = 0; i < Count; ++i) {
    const uint64_t sum = lanes[0][src[3 * i]] + lanes[1][src[3 * i + 1]] + lanes[2][src[3 * i + 2]];
    std::memcpy(base + 16 * i, &sum, sizeof sum);
  }
}

void LookUpPart(const uint64_t (&lanes)[3][256], const uint8_t* src, int16_t* base,
                size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint64_t sum = lanes[0][src[3 * i]] + lanes[1][src[3 * i + 1]] + lanes[2][src[3 * i + 2]];
    std::memcpy(base + 16 * i, &sum, sizeof sum);
  }
}

// The inputs of row k for the `count` pixels from x0 (at most a stretch, all in the row).
DEDOVEZIR_AVX2 void GatherInputs(const Wavefront& f, StretchInputs& in, int32_t k, size_t x0,
                                 size_t count) {
  const Diffusion& d = *f.d;
  const int16_t* last = f.rows[k + 1] + 3 * x0;
  const int16_t* older = f.rows[k] + 3 * x0;
  const uint8_t* src = d.source + static_cast<size_t>(f.y0 + k) * d.stride + 3 * x0;
  int16_t* const base = in.base[k / 4] + 4 * (k % 4);
  if (count == kStretch) {
    SumStretch(last, older, in.sum[k]);
    LookUpStretch<kStretch>(f.lanes, src, base);
  } else {
    SumPart(last, older, in.sum[k], count);
    LookUpPart(f.lanes, src, base, count);
  }
}

// Four rows' sums of pixel i, each row's four lanes from its own entries.
DEDOVEZIR_AVX2 __m256i LoadQuad(const StretchInputs& inputs, int32_t top, size_t i) {
  auto lane = [&](int32_t k) {
    long long v;
    std::memcpy(&v, inputs.sum[top + k] + 3 * i, sizeof v);
    return v;
  };
  return _mm256_set_epi64x(lane(3), lane(2), lane(1), lane(0));
}

// Eight steps' codes of four rows, gathered in each row's 64-bit lane a byte a step (the
// oldest lowest), through the level table eight at a time into the rows' levels from `first`.
DEDOVEZIR_AVX2 void StoreLevels(__m256i levelOfCode, __m256i codes, StretchOutputs* out,
                                size_t first) {
  const __m256i levels = _mm256_shuffle_epi8(levelOfCode, codes);
  const __m128i low = _mm256_castsi256_si128(levels);
  const __m128i high = _mm256_extracti128_si256(levels, 1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out[0].levels + first), low);
  _mm_storeh_pi(reinterpret_cast<__m64*>(out[1].levels + first), _mm_castsi128_ps(low));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out[2].levels + first), high);
  _mm_storeh_pi(reinterpret_cast<__m64*>(out[3].levels + first), _mm_castsi128_ps(high));
}

// kStretch steps of every row in flight: at step i, row k diffuses its pixel
// t0 + i - k kLag, storing its errors in f.outputs[k] and its level code in `codes`.
DEDOVEZIR_AVX2 void DiffuseStretch(Wavefront& f, const StretchInputs& inputs) {
  const __m256i reciprocal = _mm256_set1_epi16(static_cast<int16_t>(kReciprocal));
  const __m256i twiceAfter = Opaque(_mm256_set1_epi16(2 * kAfter));
  const __m256i twiceNext = Opaque(_mm256_set1_epi16(2 * kNext));
  // a > 127 for blue and green, a > 42, 127, 212 for red; the spare lanes never step.
  const __m256i above1 = _mm256_set1_epi64x(0x7FFF002A007F007FLL);
  const __m256i above2 = _mm256_set1_epi64x(0x7FFF007F7FFF7FFFLL);
  const __m256i above3 = _mm256_set1_epi64x(0x7FFF00D47FFF7FFFLL);
  const __m256i firstStep = _mm256_set1_epi64x(0x0000005500FF00FFLL);
  const __m256i laterSteps = _mm256_set1_epi16(85);
  // The compare masks are -1: minus the steps, times the weights of the step code, summed
  // per row by the byte sums of each 64-bit lane.
  const __m256i codeWeights = Opaque(_mm256_set1_epi64x(0x0000FFFCFFFEFFFFLL));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i levelOfCode = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.levelOfCode));

  __m256i e1[kQuads], e2[kQuads], codes[kQuads];
  StretchOutputs* const out = f.outputs;
  for (int32_t q = 0; q < kQuads; ++q) {
    e1[q] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.state[q].e1));
    e2[q] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.state[q].e2));
    codes[q] = zero;
  }
  static_assert(kStretch % 8 == 0);
  for (size_t i = 0; i < kStretch; ++i) {
    for (int32_t q = 0; q < kQuads; ++q) {
      const int32_t top = 4 * q;
      const __m256i sum = LoadQuad(inputs, top, i);
      const __m256i base =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inputs.base[q] + 16 * i));
      const __m256i t =
          _mm256_add_epi16(_mm256_add_epi16(sum, _mm256_mullo_epi16(e2[q], twiceAfter)),
                           _mm256_mullo_epi16(e1[q], twiceNext));
      const __m256i lifted = _mm256_sub_epi16(base, _mm256_srai_epi16(t, 15));
      const __m256i shifted =
          _mm256_srai_epi16(_mm256_mulhi_epi16(t, reciprocal), kReciprocalShift);
      const __m256i adjusted = _mm256_add_epi16(shifted, lifted);
      const __m256i over1 = _mm256_cmpgt_epi16(adjusted, above1);
      const __m256i over2 = _mm256_cmpgt_epi16(adjusted, above2);
      const __m256i over3 = _mm256_cmpgt_epi16(adjusted, above3);
      const __m256i steps = _mm256_add_epi16(_mm256_add_epi16(over1, over2), over3);
      const __m256i error = _mm256_sub_epi16(
          _mm256_sub_epi16(adjusted, _mm256_and_si256(over1, firstStep)),
          _mm256_add_epi16(_mm256_and_si256(over2, laterSteps),
                           _mm256_and_si256(over3, laterSteps)));
      e2[q] = e1[q];
      e1[q] = error;

      // Four lanes stored for three: the spare one lands on the next pixel's blue, which
      // that pixel writes next, or past the stretch's last entry, which is not copied.
      const __m128i low = _mm256_castsi256_si128(error);
      const __m128i high = _mm256_extracti128_si256(error, 1);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out[top].errors + 3 * i), low);
      _mm_storeh_pi(reinterpret_cast<__m64*>(out[top + 1].errors + 3 * i),
                    _mm_castsi128_ps(low));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out[top + 2].errors + 3 * i), high);
      _mm_storeh_pi(reinterpret_cast<__m64*>(out[top + 3].errors + 3 * i),
                    _mm_castsi128_ps(high));

      // Each row's code (below 16) in the low byte of its lane, into the top byte of the
      // row's gathered codes.
      const __m256i code = _mm256_sad_epu8(_mm256_mullo_epi16(steps, codeWeights), zero);
      codes[q] = _mm256_or_si256(_mm256_srli_epi64(codes[q], 8), _mm256_slli_epi64(code, 56));
    }
    if (i % 8 == 7) {
      for (int32_t q = 0; q < kQuads; ++q) StoreLevels(levelOfCode, codes[q], out + 4 * q, i - 7);
    }
  }
  for (int32_t q = 0; q < kQuads; ++q) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(f.state[q].e1), e1[q]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(f.state[q].e2), e2[q]);
  }
}

// Rows y0 .. y0 + kRows - 1 together, stretch by stretch: row k's stretch at step t0 begins
// at its pixel t0 - k kLag.
DEDOVEZIR_AVX2 void DiffuseRowsInFlight(Wavefront& f) {
  const Diffusion& d = *f.d;
  const ptrdiff_t width = static_cast<ptrdiff_t>(d.width);
  const ptrdiff_t stretch = static_cast<ptrdiff_t>(kStretch);
  const ptrdiff_t lag = static_cast<ptrdiff_t>(kLag);
  for (QuadState& s : f.state) s = QuadState{};
  for (StretchInputs& in : f.inputs) in = StretchInputs{};
  auto gather = [&](StretchInputs& inputs, ptrdiff_t t0) {
    for (int32_t k = 0; k < kRows; ++k) {
      const ptrdiff_t x0 = t0 - k * lag;
      if (x0 >= 0 && x0 < width) {
        const ptrdiff_t count = width - x0 < stretch ? width - x0 : stretch;
        GatherInputs(f, inputs, k, static_cast<size_t>(x0), static_cast<size_t>(count));
      }
    }
  };
  gather(f.inputs[0], 0);
  size_t current = 0;
  for (ptrdiff_t t0 = 0; t0 < width + (kRows - 1) * lag; t0 += stretch, current ^= 1) {
    gather(f.inputs[current ^ 1], t0 + stretch);
    DiffuseStretch(f, f.inputs[current]);
    for (int32_t k = 0; k < kRows; ++k) {
      const ptrdiff_t x0 = t0 - k * lag;
      if (x0 < 0 || x0 >= width) continue;
      int16_t* const errors = f.rows[2 + k] + 3 * (x0 + 2);
      uint8_t* const levels = d.destination + static_cast<size_t>(f.y0 + k) * d.levelStride +
                              static_cast<size_t>(x0);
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

bool Avx2Runs() { return __builtin_cpu_supports("avx2"); }

int32_t DiffuseInFlight256(const Diffusion& d, int32_t firstRow,
                           int16_t* (&rows)[kErrorRows]) {
  Wavefront f;
  PrepareWavefront(f, d);
  int32_t y = firstRow;
  for (; y + kRows <= d.height; y += kRows) {
    f.y0 = y;
    for (int32_t r = 0; r < kRows + 2; ++r) f.rows[r] = rows[r];
    DiffuseRowsInFlight(f);
    // The two rows written last become the rows before.
    int16_t* const oldest[2] = {rows[0], rows[1]};
    rows[0] = rows[kRows];
    rows[1] = rows[kRows + 1];
    rows[kRows] = oldest[0];
    rows[kRows + 1] = oldest[1];
  }
  return y;
}

}  // namespace dedovezir::diffusion

#endif  // DEDOVEZIR_DIFFUSION_AVX2
