#include "halftone/error_diffusion.h"

#include <cstddef>
#include <cstring>

#include "halftone/pattern_table.h"
#include "platform/memory_block.h"

// Rows in flight need 16-bit lanes eight to a register; without SSE2 (or in WebAssembly,
// where SSE2 is only emulated) every row runs on its own.
#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#define DEDOVEZIR_DIFFUSION_WAVEFRONT 1
#include <emmintrin.h>
#endif

namespace dedovezir {

namespace {
// Weights for the current row (offsets +1, +2) and the next two rows (offsets -2 to +2).
constexpr int32_t DiffusionKernel[3][5] = {
    {0, 0, 0, 7, 5},
    {3, 5, 7, 5, 3},
    {1, 3, 5, 3, 1},
};

constexpr int32_t Divisor() {
  int32_t sum = 0;
  for (const auto& kernelRow : DiffusionKernel) {
    for (const int32_t weight : kernelRow) sum += weight;
  }
  return sum;
}
constexpr int32_t kDivisor = Divisor();  // 48

constexpr int32_t kNext = DiffusionKernel[0][3];   // the next pixel's share
constexpr int32_t kAfter = DiffusionKernel[0][4];  // the one after

// The pattern index of each combination of steps [blue 0/1][green 0/1][red 0..3].
struct StepIndex {
  uint8_t of[2][2][4];
};

StepIndex BuildStepIndex() {
  uint8_t table[64] = {};
  BuildPatternTable(255, table);
  StepIndex index{};
  for (int k = 15; k >= 0; --k) {
    const uint8_t* entry = table + 4 * k;
    index.of[entry[0] / 255][entry[1] / 255][entry[2] / 85] = static_cast<uint8_t>(k);
  }
  return index;
}

// Every error lies in -127 .. 127: with errors that small, an accumulator (12 of them with
// weights summing to 48) adds at most 127 either way, so an adjusted value lies in
// -127 .. 382 and is at most 127 from the step chosen for it. The errors, and the sums of
// at most 48 x 127 = 6096 either way, therefore fit 16 bits and index small tables.
constexpr int32_t kMaxError = 127;
constexpr int32_t kMaxSum = kDivisor * kMaxError;
constexpr int32_t kLowestAdjusted = -kMaxError;
constexpr int32_t kHighestAdjusted = 255 + kMaxError;

// Every sum a pixel can see divided by 48 toward zero, looked up: fewer instructions on
// the chain from one pixel's error to the next than the multiply and shifts of a division.
struct Quotients {
  int8_t of[2 * kMaxSum + 1];
};

constexpr Quotients BuildQuotients() {
  Quotients q{};
  for (int32_t n = -kMaxSum; n <= kMaxSum; ++n) {
    q.of[n + kMaxSum] = static_cast<int8_t>(n / kDivisor);
  }
  return q;
}

// Red has four steps (0, 85, 170, 255, stepping at 43, 128 and 213): the step of every
// adjusted value a pixel can reach, and its error, looked up in place of three comparisons
// and a multiply.
struct RedSteps {
  uint8_t step[kHighestAdjusted - kLowestAdjusted + 1];
  int8_t error[kHighestAdjusted - kLowestAdjusted + 1];
};

constexpr RedSteps BuildRedSteps() {
  RedSteps r{};
  for (int32_t a = kLowestAdjusted; a <= kHighestAdjusted; ++a) {
    const int32_t step = (a >= 43) + (a >= 128) + (a >= 213);
    r.step[a - kLowestAdjusted] = static_cast<uint8_t>(step);
    r.error[a - kLowestAdjusted] = static_cast<int8_t>(a - 85 * step);
  }
  return r;
}

// The weighted errors that the two rows before reach `count` pixels of a row with, the three
// channels of each pixel side by side (pixel i, channel c at 3 i + c), times `Scale` plus
// `Offset`. `last` and `older` point at the entry of the first pixel's left neighbour two
// to the left (entry x for pixel x, as the rows keep pixel x at entry x + 2). Kernel column
// j carries an error j - 2 entries to the right, so entry e collects column j from entry
// e + 2 - j.
template <int32_t Scale, int32_t Offset>
void SumEarlierRows(const int16_t* last, const int16_t* older, int16_t* out, size_t count) {
  const int32_t* k1 = DiffusionKernel[1];
  const int32_t* k2 = DiffusionKernel[2];
  for (size_t i = 0; i < 3 * count; ++i) {
    const int16_t* a = last + i;
    const int16_t* b = older + i;
    out[i] = static_cast<int16_t>(
        Scale * (k1[0] * a[12] + k1[1] * a[9] + k1[2] * a[6] + k1[3] * a[3] + k1[4] * a[0] +
                 k2[0] * b[12] + k2[1] * b[9] + k2[2] * b[6] + k2[3] * b[3] + k2[4] * b[0]) +
        Offset);
  }
}

// What every row needs: the channel maps and the tables, and where the rows go.
struct Diffusion {
  const uint8_t* source;
  uint8_t* destination;
  int32_t height;
  size_t width;
  size_t stride;
  size_t levelStride;
  const uint8_t (*maps)[256];
  StepIndex index;
};

// Error rows: width + 4 entries of three channels, pixel x at entry x + 2, the two entries at
// either end zero margins. Errors pushed past either edge or below the last row are dropped,
// so they are never stored and the margins stay zero.
size_t RowEntries(size_t width) { return 3 * (width + 4); }

// Row y on its own, from the errors of the two rows before (`last`, `older`), its own errors
// into `errors` (which may be `older`), with a row of `sums` to work in. Per channel the nearest step is found on
// its own (by comparison for blue and green, by lookup for red): the pattern colours are
// every combination of the steps and the distance is a sum over the channels, so the nearest
// pattern is the nearest step in each channel. The midpoints between steps are not whole
// numbers, so there are no ties.
void DiffuseRow(const Diffusion& d, int32_t y, const int16_t* last, const int16_t* older,
                int16_t* errors, int16_t* sums) {
  static constexpr Quotients kQuotients = BuildQuotients();
  const int8_t* const quotient = kQuotients.of + kMaxSum;
  static constexpr RedSteps kRedSteps = BuildRedSteps();
  const uint8_t* const redStep = kRedSteps.step - kLowestAdjusted;
  const int8_t* const redError = kRedSteps.error - kLowestAdjusted;
  const uint8_t* mapBlue = d.maps[0];
  const uint8_t* mapGreen = d.maps[1];
  const uint8_t* mapRed = d.maps[2];

  // In locals: the level bytes stored may alias any memory the compiler cannot see to be
  // local.
  const size_t width = d.width;
  const StepIndex index = d.index;
  // The sums at the entries of their pixels, so that a row of sums leaves the margins of
  // the error row it may become as zero as it found them.
  SumEarlierRows<1, 0>(last, older, sums + 6, width);
  const uint8_t* in = d.source + static_cast<size_t>(y) * d.stride;
  uint8_t* levels = d.destination + static_cast<size_t>(y) * d.levelStride;
  const int16_t* sum = sums + 6;
  int16_t* error = errors + 6;
  // Errors of the two pixels before, which the current row's weights pass on; as wide as
  // a pointer, since the sums they go into index tables.
  ptrdiff_t b1 = 0, b2 = 0, g1 = 0, g2 = 0, r1 = 0, r2 = 0;
  for (size_t x = 0; x < width; ++x, in += 3, sum += 3, error += 3) {
    const ptrdiff_t ab = mapBlue[in[0]] + quotient[sum[0] + kNext * b1 + kAfter * b2];
    const ptrdiff_t ag = mapGreen[in[1]] + quotient[sum[1] + kNext * g1 + kAfter * g2];
    const ptrdiff_t ar = mapRed[in[2]] + quotient[sum[2] + kNext * r1 + kAfter * r2];
    const ptrdiff_t blue = ab >= 128;
    const ptrdiff_t green = ag >= 128;
    const int32_t red = redStep[ar];
    b2 = b1;
    g2 = g1;
    r2 = r1;
    b1 = ab - 255 * blue;
    g1 = ag - 255 * green;
    r1 = redError[ar];
    error[0] = static_cast<int16_t>(b1);
    error[1] = static_cast<int16_t>(g1);
    error[2] = static_cast<int16_t>(r1);
    levels[x] = index.of[blue][green][red];
  }
}

#ifdef DEDOVEZIR_DIFFUSION_WAVEFRONT

// Several rows in flight, each kLag pixels behind the row above. A pixel needs the errors of
// the row above up to two pixels to its right; kLag leaves room to gather the inputs of the
// next stretch of kStretch pixels (the earlier rows' sums and the mapped source) while the
// current one is diffused, so that the registers never wait for the stores that gathered
// them, and is a whole number of stretches, so that every row's stretches begin at its
// first pixel. The rows go two to a register, three 16-bit channels and a spare lane each:
// a register carries six channel chains at once, and two registers twelve.
constexpr int32_t kPairs = 2;
constexpr int32_t kRowsInFlight = 2 * kPairs;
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
  __asm__("" : "+x"(v));
  return v;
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
  const __m128i zero = _mm_setzero_si128();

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

      // Each pixel's code is below 16 (the upper's) or a multiple of 16 below 256 (the
      // lower's), so the byte sums of the two halves add up to the key.
      const __m128i codes = _mm_sad_epu8(_mm_mullo_epi16(steps, codeWeights), zero);
      const uint32_t pair = levelPair[_mm_cvtsi128_si32(codes) +
                                      _mm_cvtsi128_si32(_mm_unpackhi_epi64(codes, codes))];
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

#endif  // DEDOVEZIR_DIFFUSION_WAVEFRONT

// The errors block: 36 x (width + 4) bytes, as many error rows of 16-bit entries as fit.
constexpr size_t kErrorRows = 6;

int32_t Diffuse(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
                size_t stride, const uint8_t (*channelMaps)[256], bool rowsInFlight) {
  uint8_t identity[3][256];
  if (channelMaps == nullptr) {
    for (int c = 0; c < 3; ++c) {
      for (int v = 0; v < 256; ++v) identity[c][v] = static_cast<uint8_t>(v);
    }
    channelMaps = identity;
  }
  const uint64_t pixels = width > 0 ? static_cast<uint64_t>(width) : 0;
  const Diffusion d{source,
                    destination,
                    height,
                    static_cast<size_t>(pixels),
                    stride,
                    static_cast<size_t>((pixels + 3) & ~uint64_t{3}),
                    channelMaps,
                    BuildStepIndex()};
  const size_t entries = RowEntries(d.width);
  static_assert(kErrorRows * 3 * sizeof(int16_t) == 36);
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(36 * (uint64_t{d.width} + 4));
  if (!block) return 0;
  uint8_t* memory = block.Lock();
  if (memory == nullptr) return 0;
  int16_t* rows[kErrorRows];
  for (size_t r = 0; r < kErrorRows; ++r) {
    rows[r] = reinterpret_cast<int16_t*>(memory) + r * entries;
  }

  // The row kept last in rows[1], the one before in rows[0]. Row by row, rows[2] holds the
  // sums of both, and each new row's errors replace the older one's once they are summed.
  auto diffuseRow = [&d, &rows](int32_t y) {
    DiffuseRow(d, y, rows[1], rows[0], rows[0], rows[2]);
    int16_t* const older = rows[0];
    rows[0] = rows[1];
    rows[1] = older;
  };
  int32_t y = 0;
#ifdef DEDOVEZIR_DIFFUSION_WAVEFRONT
  // Rows in flight write their levels while the rows above still have pixels to read; from
  // the second set of rows on, every level byte lies below every unread source byte (the
  // level rows are a third as long as the pixel rows). The first set runs row by row. A
  // narrow image runs row by row throughout: the rows in flight take as many steps again
  // as the later rows lag behind.
  if (rowsInFlight && d.width >= 4 * (kRowsInFlight - 1) * kLag) {
    for (; y < kRowsInFlight && y < height; ++y) diffuseRow(y);
    Wavefront f;
    PrepareWavefront(f, d);
    for (; y + kRowsInFlight <= height; y += kRowsInFlight) {
      f.y0 = y;
      for (size_t r = 0; r < kErrorRows; ++r) f.rows[r] = rows[r];
      DiffuseRowsInFlight(f);
      // The two rows written last become the rows before.
      int16_t* const oldest[2] = {rows[0], rows[1]};
      rows[0] = rows[kErrorRows - 2];
      rows[1] = rows[kErrorRows - 1];
      rows[kErrorRows - 2] = oldest[0];
      rows[kErrorRows - 1] = oldest[1];
    }
  }
#else
  (void)rowsInFlight;
#endif
  for (; y < height; ++y) diffuseRow(y);
  return 1;
}

}  // namespace

int32_t ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height,
                       int32_t width, size_t stride, const uint8_t (*channelMaps)[256]) {
  return Diffuse(source, destination, height, width, stride, channelMaps, true);
}

int32_t ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height,
                       int32_t width, size_t stride) {
  return ErrorDiffusion(source, destination, height, width, stride, nullptr);
}

int32_t ErrorDiffusionRowByRow(const uint8_t* source, uint8_t* destination, int32_t height,
                               int32_t width, size_t stride, const uint8_t (*channelMaps)[256]) {
  return Diffuse(source, destination, height, width, stride, channelMaps, false);
}

}  // namespace dedovezir
