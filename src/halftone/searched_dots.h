// Direct binary search: refines a halftone so that, seen through a model of the eye (a
// Gaussian of kModelSigma dots), it comes as close to its targets as it can. Pixel by pixel in
// raster order (within bands of rows, the even bands first, then the odd ones,
// each band on its own and so possibly side by side), of the changes of its ink and the
// swaps of its ink with one of its eight neighbours, the one that lowers the squared error of
// the filtered difference the most is made; passes follow until one changes nothing or
// kMaxPasses are done. The error of each change is read from the filtered error kept for
// every pixel (and updated where a change lands), so a trial costs a few operations; a pass
// visits only the blocks near a change of the pass before.
//
// A black-on-white drawing has no error to lower and stays as it starts; flat tones settle
// into even, patternless dots of their cover, but for the lightest and darkest: below a
// cover of half the model's central weight (1.8 %, greys 251 to 254) a lone dot is more
// error to the model than the tone it carries, and such greys print as paper (or solid).
// The model is the one the quality is measured through; a wider one keeps those greys but
// blurs the rest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "halftone/ink_plane.h"
#include "halftone/tone_dots.h"

namespace dedovezir {

inline constexpr double kModelSigma = 1.5;
inline constexpr int32_t kMaxPasses = 8;

// One print colour: `dots` holds the start (0 paper, 1 ink) and gets the result. False, the
// dots as they started, when the scratch blocks cannot be had.
// `run` may take the bands of rows of a pass side by side (tone_dots.h), in both.
bool SearchDots(const float* cover, size_t coverStride, int32_t width, int32_t height,
                uint8_t* dots, size_t dotStride, RunTasks run = nullptr);

// Two print colours: targets already mixes of the inks, by their plane coordinates (as
// DiffuseInks takes them); `inks` holds the start.
bool SearchInks(const float* targets, size_t targetStride, int32_t width, int32_t height,
                const InkPlane& plane, uint8_t* inks, size_t inkStride, RunTasks run = nullptr);

// How the two-colour search finds the pixels worth a visit: by bounds on their errors (any
// processor), or by every trial worked out eight pixels at a time (halftone/ink_trials.h),
// which leaves it only the pixels it changes. The same inks either way; SearchInks takes
// the trials where they run.
enum class InkSearchScreen { kBounds, kTrials };
bool InkSearchScreenRuns(InkSearchScreen screen);
// False, the inks as they started, also where the screen does not run here.
bool SearchInksBy(InkSearchScreen screen, const float* targets, size_t targetStride,
                  int32_t width, int32_t height, const InkPlane& plane, uint8_t* inks,
                  size_t inkStride, RunTasks run = nullptr);

}  // namespace dedovezir
