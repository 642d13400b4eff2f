// The two-colour search's trials, several pixels at a time: whether any change of a pixel's
// ink or swap with a neighbour lowers the filtered error, worked out with the search's own
// operations in its own order, so that the answer is exactly whether the search would make a
// change there. Most pixels of a search have none; the search then visits only those that do.
// Eight pixels at a time in AVX2 on 64-bit x86, taken only where the processor runs it
// (ink_trials_avx2.cpp); four at a time in WebAssembly's 128-bit vectors
// (ink_trials_simd128.cpp); elsewhere the search screens pixels by bounds alone.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__) && (defined(__GNUC__) || defined(__clang__))
#define DEDOVEZIR_INK_TRIALS_AVX2 1
#elif defined(__EMSCRIPTEN__) && defined(__wasm_simd128__)
#define DEDOVEZIR_INK_TRIALS_SIMD128 1
#endif

namespace dedovezir {

// A pixel's eight neighbours, in the order the search tries its swaps.
inline constexpr int32_t kNeighbourX[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
inline constexpr int32_t kNeighbourY[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

struct InkTrialCosts {
  // The inks' two plane coordinates by index; the margin's (index 3) are NaN, so that no
  // trial with it gains, as the search's tables make it cost more than anything can gain.
  float inkX[4];
  float inkY[4];
  float toggleWeight;  // a change of the pixel's own ink: centre weight + tolerance
  float swapWeight[8];  // a swap with neighbour o: centre weight - the kernel at o
  float tolerance;
};

// at[m]: byte i is bit i of m, so that the signs of the lanes of a comparison (its mask)
// become a hint a lane, stored as one word.
template <class Word>
struct HintBytes {
  Word at[1u << sizeof(Word)];
};

template <class Word>
constexpr HintBytes<Word> MakeHintBytes() {
  HintBytes<Word> h{};
  for (uint32_t m = 0; m < (1u << sizeof(Word)); ++m) {
    for (uint32_t i = 0; i < sizeof(Word); ++i) {
      h.at[m] |= static_cast<Word>(static_cast<Word>((m >> i) & 1u) << (8 * i));
    }
  }
  return h;
}

// Whether InkTrialsGain runs here.
bool InkTrialsRun();

// hint[x] = 1 where a trial at pixel (x, y) gains, else 0, for x from `from` on, in eights
// (fours in WebAssembly) while they fit before `to`; returns the first x it did not do.
// `errors` and `inks` point at pixel (0, y) of planes with a margin: errors two floats a
// pixel (row stride in floats), inks one index a pixel.
int32_t InkTrialsGain(const InkTrialCosts& costs, const float* errors, ptrdiff_t errorStride,
                      const uint8_t* inks, ptrdiff_t inkStride, int32_t from, int32_t to,
                      uint8_t* hint);

}  // namespace dedovezir
