// Error diffusion for the tone-keeping halftones: each pixel takes the ink nearest to its
// target plus the errors diffused to it, and its own error goes on to the neighbours after it
// by the method's weights. Rows run top first, serpentine (left to right, then right to left,
// the weights mirrored). Near the left and right edges the weights of the neighbours inside
// the columns are scaled up to carry the whole error (what the method keeps of it), so that no
// tone is lost at the borders, also in a picture one pixel wide; errors past the last row are
// dropped, but a picture of one row carries them along the row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "halftone/ink_plane.h"
#include "halftone/tone_dots.h"

namespace dedovezir {

enum class DiffusionKernel { kFloydSteinberg, kAtkinson, kJarvis };

// One print colour, as PlaceDots.
bool DiffuseDots(DiffusionKernel kernel, const float* cover, size_t coverStride, int32_t width,
                 int32_t height, uint8_t* dots, size_t dotStride);

// Rows of targets that are still being written while a diffusion runs: wait(context, y)
// returns once row y is there (and every row before it).
struct RowGate {
  void (*wait)(void* context, int32_t row);
  void* context;
};

// Two print colours, as PlaceInks, with targets already mixes of the inks and given by their
// plane coordinates: those of pixel x at targets + 3 x (the third float unused). With a gate,
// each row is read only after the gate has let it through.
bool DiffuseInks(DiffusionKernel kernel, const float* targets, size_t targetStride,
                 int32_t width, int32_t height, const InkPlane& plane, uint8_t* inks,
                 size_t inkStride, const RowGate* gate = nullptr);

}  // namespace dedovezir
