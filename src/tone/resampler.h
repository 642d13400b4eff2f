#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/block_result.h"

namespace dedovezir {

// Resamples 24-bit rows to target width x height into a new unlocked block of
// headerBytes + target stride x target height bytes whose header bytes stay zero. Every output
// pixel is a copy of one source pixel. ParamError when `sourceRows` is null or a size is not
// positive; MemoryError when the block cannot be had (its size beyond 32 bits included).
BlockResult ResampleRgb24(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                          int32_t targetHeight, const uint8_t* sourceRows, size_t sourceStride,
                          uint32_t headerBytes);

// Whether ResampleRows may write its target over the very rows it reads: a target no larger
// than the source either way (and a source below 65536 pixels either way).
bool ResamplesInPlace(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                      int32_t targetHeight);

// The resampled rows of ResampleRgb24 (positive sizes) into `targetRows`, rows of the target
// stride with zero padding; `targetRows` may be `sourceRows` itself where ResamplesInPlace.
void ResampleRows(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                  int32_t targetHeight, const uint8_t* sourceRows, size_t sourceStride,
                  uint8_t* targetRows);

// Resamples the rows of a locked Rgb24Image (its own biWidth and biHeight, rows at byte 54)
// in the image itself, when ResamplesInPlace allows; false (nothing changed) otherwise. The
// header is left as it was.
bool ResampleImageInPlace(uint8_t* image, int32_t targetWidth, int32_t targetHeight);

// ResampleRgb24 on the rows of a locked Rgb24Image (its own biWidth and biHeight, rows at
// byte 54), leaving 54 header bytes for the caller.
BlockResult ResampleImage(const uint8_t* image, int32_t targetWidth, int32_t targetHeight);

}  // namespace dedovezir
