// Resampling that blends: a smaller target is the area average of the source (each target
// pixel the mean of the source area it covers, boundary pixels weighted by the part they
// cover), a larger one bilinear between the four nearest source pixels, each axis on its own.
// The values are averaged as stored (sRGB bytes): a grey patch and a fine dot pattern of the
// same mean stay alike, which is what a print of ink cover equal to darkness wants.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/block_result.h"

namespace dedovezir {

// The rows of a locked Rgb24Image (its own biWidth and biHeight, rows bottom-up at byte 54)
// resampled to targetWidth x targetHeight into a new unlocked Rgb24Image with its 54-byte
// header (WriteBuilt24Header from the source's file header). ParamError for a size that is
// not positive; MemoryError when a block cannot be had (its size beyond 32 bits included).
BlockResult ResampleArea(const uint8_t* image, int32_t targetWidth, int32_t targetHeight);

// The same from bare rows (positive sizes) into `targetRows` (target stride, padding zero);
// `scratch` holds ResampleAreaScratchBytes bytes.
void ResampleAreaRows(int32_t sourceWidth, int32_t sourceHeight, const uint8_t* sourceRows,
                      size_t sourceStride, int32_t targetWidth, int32_t targetHeight,
                      uint8_t* targetRows, void* scratch);
uint64_t ResampleAreaScratchBytes(int32_t sourceWidth, int32_t sourceHeight,
                                  int32_t targetWidth, int32_t targetHeight);

}  // namespace dedovezir
