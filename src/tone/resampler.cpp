#include "tone/resampler.h"

#include <cstring>

#include "bitmap/bitmap_format.h"

namespace dedovezir {
namespace {

// source / target x 65536 in double precision, truncated, kept modulo 2^32 as a 32-bit
// register holds it. Through a 64-bit integer: converting an out-of-range double straight to
// uint32_t is undefined.
uint32_t FixedStep(int32_t source, int32_t target) {
  const double step = static_cast<double>(source) / static_cast<double>(target) * 65536.0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(step)));
}

}  // namespace

BlockResult ResampleRgb24(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                          int32_t targetHeight, const uint8_t* sourceRows, size_t sourceStride,
                          uint32_t headerBytes) {
  if (sourceRows == nullptr || sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 ||
      targetHeight <= 0) {
    return Status::ParamError;
  }
  const uint64_t targetStride = bmp::Stride24(static_cast<uint32_t>(targetWidth));
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(
      headerBytes + targetStride * static_cast<uint32_t>(targetHeight));
  if (!block || block.Lock() == nullptr) return Status::MemoryError;

  const uint32_t stepX = FixedStep(sourceWidth, targetWidth);
  const uint32_t stepY = FixedStep(sourceHeight, targetHeight);
  const uint32_t halfWidth = static_cast<uint32_t>(sourceWidth / 2);
  const uint32_t halfHeight = static_cast<uint32_t>(sourceHeight / 2);
  const uint32_t lastColumn = static_cast<uint32_t>(sourceWidth - 1);
  const uint32_t lastRow = static_cast<uint32_t>(sourceHeight - 1);

  uint8_t* out = block.data() + headerBytes;
  uint32_t accY = 0;
  for (int32_t n = 0; n < targetHeight; ++n, accY += stepY) {
    // A step kept modulo 2^32 can carry the position past the source; clamp it there so no
    // pixel outside the source is read.
    uint32_t sy = accY >> 16;
    if (sy > lastRow) sy = lastRow;
    const bool innerRow = sy < lastRow;
    const uint32_t innerY = sy <= halfHeight ? sy + 1 : sy;
    uint8_t* target = out + static_cast<size_t>(n) * targetStride;
    uint32_t accX = 0;
    for (int32_t m = 0; m < targetWidth; ++m, accX += stepX) {
      uint32_t sx = accX >> 16;
      if (sx > lastColumn) sx = lastColumn;
      uint32_t column = sx;
      uint32_t row = sy;
      if (innerRow && sx < lastColumn) {
        column = sx <= halfWidth ? sx + 1 : sx;
        row = innerY;
      }
      std::memcpy(target + 3 * static_cast<size_t>(m),
                  sourceRows + static_cast<size_t>(row) * sourceStride + 3 * static_cast<size_t>(column), 3);
    }
  }
  block.Unlock();
  return block;
}

BlockResult ResampleImage(const uint8_t* image, int32_t targetWidth, int32_t targetHeight) {
  const int32_t sourceWidth = bmp::ReadI32(image + bmp::kBiWidth);
  const int32_t sourceHeight = bmp::ReadI32(image + bmp::kBiHeight);
  return ResampleRgb24(sourceWidth, sourceHeight, targetWidth, targetHeight,
                       image + bmp::kHeadersSize,
                       static_cast<size_t>(bmp::Stride24(static_cast<uint32_t>(sourceWidth))),
                       bmp::kHeadersSize);
}

}  // namespace dedovezir
