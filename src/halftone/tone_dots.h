// The tone-keeping halftones: each pixel gets exactly one ink (or the paper), placed so that
// the picture's tones survive at the printer's resolution. They work on planes of targets, top
// row first, and write one byte per pixel: the index of its ink, 0 for the paper.
//
// One print colour: the target is the ink cover, 0 (paper) to 1 (solid ink); index 1 is the
// ink. Two print colours: the target is a point of the ink space (tone/ink_space.h, three
// floats), the inks three points (paper, first colour, second colour); the methods replace
// each target by its nearest mix of the three inks first, so that no error is carried towards
// a colour the inks cannot make, and work on in the plane of the inks (halftone/ink_plane.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

enum class DotMethod : int32_t {
  kThreshold,       // the nearest ink of each pixel on its own: line art stays as drawn
  kBayer,           // the cover against an 8 x 8 Bayer matrix of 64 thresholds
  kFloydSteinberg,  // error diffusion over 4 neighbours (7, 3, 5, 1 sixteenths), serpentine
  kAtkinson,        // 6 neighbours an eighth each, three quarters of the error kept, serpentine
  kJarvis,          // Jarvis-Judice-Ninke: 12 neighbours (48ths), serpentine
  kSearch,          // Floyd-Steinberg refined by direct binary search (halftone/searched_dots.h);
                    // a picture of a million pixels or more starts in eight ranges of rows,
                    // each diffused on its own, so that they can be diffused side by side
};

// Runs task(context, i) once for every i in [0, count), in any order, side by side if it
// can: the tasks it is given share nothing they write, or take turns at it themselves. Null
// runs them one after another; the result is the same bytes either way.
using RunTasks = void (*)(int32_t count, void (*task)(void* context, int32_t index),
                          void* context);

struct InkPoints {
  float point[3][3];  // [0] paper, [1] first colour, [2] second colour; each three channels
};

// One print colour: cover[y x coverStride + x] (values outside 0 .. 1 are taken as the
// nearer end) to dots[y x dotStride + x], 1 ink, 0 paper. False when the method's scratch
// blocks cannot be had; the dots are then unspecified. True at once for an empty area.
bool PlaceDots(DotMethod method, const float* cover, size_t coverStride, int32_t width,
               int32_t height, uint8_t* dots, size_t dotStride, RunTasks run = nullptr);

// What writes the targets of rows [first, end) (row 0 at the top), for PlaceInks to call on
// ranges of rows just before it mixes them: the writing and the mixing of a range are done
// together while the rows are in the cache and, on a runner, beside the diffusion of the
// rows above. It may be called from any thread, for ranges in any order, never twice for a row.
struct TargetWriter {
  void (*write)(void* context, int32_t first, int32_t end);
  void* context;
};

// Two print colours: targets at targets + y x targetStride + 3 x, to ink indices 0 .. 2 at
// inks + y x inkStride + x; the targets are scratch (overwritten by the plane coordinates of
// their nearest mixes), written by `writer` when one is given and there already when not.
// Fails as PlaceDots.
bool PlaceInks(DotMethod method, float* targets, size_t targetStride, int32_t width,
               int32_t height, const InkPoints& points, uint8_t* inks, size_t inkStride,
               RunTasks run = nullptr, const TargetWriter* writer = nullptr);

// The 8 x 8 Bayer index matrix, 0 .. 63, at [y mod 8][x mod 8].
uint8_t BayerIndex(int32_t x, int32_t y);

}  // namespace dedovezir
