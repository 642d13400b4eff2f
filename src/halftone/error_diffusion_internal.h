// What the error diffusion's paths share: the plain rows and the dispatch
// (error_diffusion.cpp), the rows in flight in SSE2 registers (error_diffusion_sse2.cpp) and
// in AVX2 registers (error_diffusion_avx2.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// Rows in flight need 16-bit lanes eight to a register: SSE2 on x86, and WebAssembly's
// 128-bit vectors, into which emscripten translates the same SSE2 code (that one file is
// compiled with -msse2 there). Without either every row runs on its own.
#if (defined(__SSE2__) && !defined(__EMSCRIPTEN__)) || \
    (defined(__EMSCRIPTEN__) && defined(__wasm_simd128__))
#define DEDOVEZIR_DIFFUSION_WAVEFRONT 1
#endif
// 64-bit x86 builds also carry eight rows in flight in AVX2 registers, compiled for AVX2
// function by function and taken only where the processor runs it. The 32-bit DLL keeps to
// SSE2.
#if defined(DEDOVEZIR_DIFFUSION_WAVEFRONT) && defined(__x86_64__) && \
    !defined(__EMSCRIPTEN__) && (defined(__GNUC__) || defined(__clang__))
#define DEDOVEZIR_DIFFUSION_AVX2 1
#endif

namespace dedovezir::diffusion {

// Weights for the current row (offsets +1, +2) and the next two rows (offsets -2 to +2).
inline constexpr int32_t DiffusionKernel[3][5] = {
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
inline constexpr int32_t kDivisor = Divisor();  // 48

inline constexpr int32_t kNext = DiffusionKernel[0][3];   // the next pixel's share
inline constexpr int32_t kAfter = DiffusionKernel[0][4];  // the one after

// Every error lies in -127 .. 127: with errors that small, an accumulator (12 of them with
// weights summing to 48) adds at most 127 either way, so an adjusted value lies in
// -127 .. 382 and is at most 127 from the step chosen for it. The errors, and the sums of
// at most 48 x 127 = 6096 either way, therefore fit 16 bits and index small tables.
inline constexpr int32_t kMaxError = 127;
inline constexpr int32_t kMaxSum = kDivisor * kMaxError;
inline constexpr int32_t kLowestAdjusted = -kMaxError;
inline constexpr int32_t kHighestAdjusted = 255 + kMaxError;

// The pattern index of each combination of steps [blue 0/1][green 0/1][red 0..3].
struct StepIndex {
  uint8_t of[2][2][4];
};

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
inline size_t RowEntries(size_t width) { return 3 * (width + 4); }

// The most error rows a diffusion keeps (the rows in flight and the two before them), in one
// block of 6 x (width + 4) bytes per row; the plain rows and the four rows in flight take 6.
inline constexpr size_t kErrorRows = 10;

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

#ifdef DEDOVEZIR_DIFFUSION_WAVEFRONT

// How many rows DiffuseInFlight carries at once, and the narrowest image it takes: below it
// the rows in flight would take as many steps again as the later rows lag behind.
inline constexpr int32_t kRowsInFlight = 4;
inline constexpr size_t kNarrowestInFlight = 576;
static_assert(kErrorRows >= kRowsInFlight + 2);

// Rows from `firstRow` on, kRowsInFlight at a time, while a whole set of them is left. On
// entry rows[1] holds the errors of row firstRow - 1 and rows[0] those of the row before; on
// return the same for the first row left, which is returned. An image too narrow for rows in
// flight is left to the plain rows whole: `firstRow` comes back, nothing done.
int32_t DiffuseInFlight(const Diffusion& d, int32_t firstRow, int16_t* (&rows)[kErrorRows]);

#endif  // DEDOVEZIR_DIFFUSION_WAVEFRONT

#ifdef DEDOVEZIR_DIFFUSION_AVX2

// The same with eight rows in AVX2 registers, from the narrowest image below on: a step
// of eight rows costs little more than one of four, so the lag's steps pay for themselves
// at narrower images than the four rows' (1.6x the plain rows at 384 pixels). Rows rows[0]
// .. rows[kRowsInFlight256 + 1] are used.
inline constexpr int32_t kRowsInFlight256 = 8;
inline constexpr size_t kNarrowestInFlight256 = 256;
static_assert(kErrorRows >= kRowsInFlight256 + 2);
int32_t DiffuseInFlight256(const Diffusion& d, int32_t firstRow, int16_t* (&rows)[kErrorRows]);

// Whether the processor runs AVX2 (and the system keeps its registers).
bool Avx2Runs();

#endif  // DEDOVEZIR_DIFFUSION_AVX2

}  // namespace dedovezir::diffusion
