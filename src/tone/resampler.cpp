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

// A stretch of target pixels that copy consecutive source pixels of one source row.
struct ColumnRun {
  uint32_t target;  // first target column
  uint32_t source;  // first source column
  uint32_t count;
  bool innerRow;  // from the inner row (sy + 1 or sy by the halves), else from row sy
};

// Enough for a target of the source's own size (three runs a row) and for mild scalings; a
// mapping with more runs is copied pixel by pixel.
constexpr size_t kMaxRuns = 64;

struct Geometry {
  uint32_t targetWidth, targetHeight;
  uint32_t stepX, stepY;
  uint32_t halfWidth, halfHeight;
  uint32_t lastColumn, lastRow;
};

// The source column of target column m, and whether it comes from the row's inner row (as
// every pixel of an inner row does, except where sx is the last column).
void SourceColumn(const Geometry& g, uint32_t accX, bool innerRow, uint32_t& column,
                  bool& fromInner) {
  // A step kept modulo 2^32 can carry the position past the source; clamp it there so no
  // pixel outside the source is read.
  uint32_t sx = accX >> 16;
  if (sx > g.lastColumn) sx = g.lastColumn;
  fromInner = innerRow && sx < g.lastColumn;
  column = fromInner && sx <= g.halfWidth ? sx + 1 : sx;
}

// The runs of a row (inner or not); 0 when there are more than kMaxRuns.
size_t ColumnRuns(const Geometry& g, bool innerRow, ColumnRun (&runs)[kMaxRuns]) {
  size_t count = 0;
  uint32_t accX = 0;
  for (uint32_t m = 0; m < g.targetWidth; ++m, accX += g.stepX) {
    uint32_t column;
    bool fromInner;
    SourceColumn(g, accX, innerRow, column, fromInner);
    if (count > 0) {
      ColumnRun& run = runs[count - 1];
      if (run.innerRow == fromInner && run.source + run.count == column) {
        ++run.count;
        continue;
      }
    }
    if (count == kMaxRuns) return 0;
    runs[count++] = ColumnRun{m, column, 1, fromInner};
  }
  return count;
}

// In place a run may overlap itself (memmove copes) but never a later run's source: every
// source pixel lies at or after its target, so the target so far lies before it. A run onto
// itself is left as it is.
void CopyRun(uint8_t* target, const uint8_t* source, size_t bytes) {
  if (target != source) std::memmove(target, source, bytes);
}

}  // namespace

bool ResamplesInPlace(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                      int32_t targetHeight) {
  // No larger either way: every target pixel then comes from its own place in the rows or
  // from after it, with the target stride no wider than the source's. Below 65536 pixels
  // the fixed-point positions never wrap, so none falls back behind its target.
  return targetWidth > 0 && targetHeight > 0 && targetWidth <= sourceWidth &&
         targetHeight <= sourceHeight && sourceWidth < 65536 && sourceHeight < 65536;
}

void ResampleRows(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                  int32_t targetHeight, const uint8_t* sourceRows, size_t sourceStride,
                  uint8_t* targetRows) {
  const Geometry g{static_cast<uint32_t>(targetWidth),
                   static_cast<uint32_t>(targetHeight),
                   FixedStep(sourceWidth, targetWidth),
                   FixedStep(sourceHeight, targetHeight),
                   static_cast<uint32_t>(sourceWidth / 2),
                   static_cast<uint32_t>(sourceHeight / 2),
                   static_cast<uint32_t>(sourceWidth - 1),
                   static_cast<uint32_t>(sourceHeight - 1)};
  const size_t targetStride = static_cast<size_t>(bmp::Stride24(g.targetWidth));
  const size_t pixelBytes = 3 * static_cast<size_t>(g.targetWidth);

  // Every inner row maps its columns alike, and so does the last row.
  ColumnRun innerRuns[kMaxRuns], lastRuns[kMaxRuns];
  const size_t innerCount = ColumnRuns(g, true, innerRuns);
  const size_t lastCount = ColumnRuns(g, false, lastRuns);

  uint32_t accY = 0;
  for (uint32_t n = 0; n < g.targetHeight; ++n, accY += g.stepY) {
    uint32_t sy = accY >> 16;
    if (sy > g.lastRow) sy = g.lastRow;
    const bool innerRow = sy < g.lastRow;
    const uint32_t innerY = sy <= g.halfHeight ? sy + 1 : sy;
    const uint8_t* rowOf[2] = {sourceRows + static_cast<size_t>(sy) * sourceStride,
                               sourceRows + static_cast<size_t>(innerY) * sourceStride};
    uint8_t* target = targetRows + static_cast<size_t>(n) * targetStride;
    const ColumnRun* runs = innerRow ? innerRuns : lastRuns;
    const size_t runCount = innerRow ? innerCount : lastCount;
    if (runCount > 0) {
      for (size_t r = 0; r < runCount; ++r) {
        const ColumnRun& run = runs[r];
        CopyRun(target + 3 * static_cast<size_t>(run.target),
                    rowOf[run.innerRow] + 3 * static_cast<size_t>(run.source),
                    3 * static_cast<size_t>(run.count));
      }
    } else {
      uint32_t accX = 0;
      for (uint32_t m = 0; m < g.targetWidth; ++m, accX += g.stepX) {
        uint32_t column;
        bool fromInner;
        SourceColumn(g, accX, innerRow, column, fromInner);
        // Byte by byte, forward: in place the source is at or after the target.
        const uint8_t* from = rowOf[fromInner] + 3 * static_cast<size_t>(column);
        uint8_t* to = target + 3 * static_cast<size_t>(m);
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
      }
    }
    std::memset(target + pixelBytes, 0, targetStride - pixelBytes);
  }
}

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
  ResampleRows(sourceWidth, sourceHeight, targetWidth, targetHeight, sourceRows, sourceStride,
               block.data() + headerBytes);
  block.Unlock();
  return block;
}

bool ResampleImageInPlace(uint8_t* image, int32_t targetWidth, int32_t targetHeight) {
  const int32_t sourceWidth = bmp::ReadI32(image + bmp::kBiWidth);
  const int32_t sourceHeight = bmp::ReadI32(image + bmp::kBiHeight);
  if (!ResamplesInPlace(sourceWidth, sourceHeight, targetWidth, targetHeight)) return false;
  uint8_t* rows = image + bmp::kHeadersSize;
  ResampleRows(sourceWidth, sourceHeight, targetWidth, targetHeight, rows,
               static_cast<size_t>(bmp::Stride24(static_cast<uint32_t>(sourceWidth))), rows);
  return true;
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
