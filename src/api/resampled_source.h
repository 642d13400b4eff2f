// The first steps of the resize and extraction commands: take the loaded source and resample
// it, always, to the requested size.
#pragma once

#include <cstdint>

#include "platform/block_result.h"
#include "platform/memory_block.h"
#include "platform/status.h"

namespace dedovezir {

// Takes the loaded source into `image` and resamples it into `resized`, which gets the built
// 54-byte header for width x height. Both blocks are left locked with their owners, also on
// failure (then `resized` may be empty); Success or the first stage's reason. A target no
// larger than the source is resampled in the loaded block, which then moves to `resized`
// (and `image` is left empty).
Status LoadResampled(BlockResult loaded, int32_t width, int32_t height,
                     platform::OwnedBlock& image, platform::OwnedBlock& resized);

}  // namespace dedovezir
