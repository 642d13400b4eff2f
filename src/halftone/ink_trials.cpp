#include "halftone/ink_trials.h"

// Where no vectors work out the trials, the search keeps to its bounds.
#if !defined(DEDOVEZIR_INK_TRIALS_AVX2) && !defined(DEDOVEZIR_INK_TRIALS_SIMD128)

namespace dedovezir {

bool InkTrialsRun() { return false; }

int32_t InkTrialsGain(const InkTrialCosts&, const float*, ptrdiff_t, const uint8_t*, ptrdiff_t,
                      int32_t from, int32_t, uint8_t*) {
  return from;
}

}  // namespace dedovezir

#endif
