#include "tone/area_resampler.h"

#include <cstring>
#include <optional>

#include "bitmap/bitmap_format.h"

namespace dedovezir {
namespace {

// The source pixels one target pixel blends along one axis: `count` of them from `first`,
// their weights at `offset` in the weight list.
struct Span {
  int32_t first;
  int32_t count;
  int32_t offset;
};

// Room for every weight of an axis: an area average takes at most sourceN + targetN (each
// target pixel the source pixels it covers, one more where a boundary falls inside one),
// bilinear two per target pixel.
uint64_t MaxWeights(int32_t sourceN, int32_t targetN) {
  return static_cast<uint64_t>(sourceN) + 2 * static_cast<uint64_t>(targetN);
}

// Fills spans[0 .. targetN) and their weights.
void BuildSpans(int32_t sourceN, int32_t targetN, Span* spans, float* weights) {
  const int64_t s = sourceN;
  const int64_t t = targetN;
  int32_t used = 0;
  for (int64_t i = 0; i < t; ++i) {
    Span& span = spans[i];
    span.offset = used;
    if (t == s) {
      span.first = static_cast<int32_t>(i);
      span.count = 1;
      weights[used++] = 1.0f;
    } else if (t < s) {
      // Target pixel i covers [i s, (i + 1) s) and source pixel j covers [j t, (j + 1) t),
      // both in units of 1 / t source pixels: the overlaps are exact integers.
      const int64_t begin = i * s;
      const int64_t end = begin + s;
      const int64_t first = begin / t;
      const int64_t last = (end - 1) / t;
      span.first = static_cast<int32_t>(first);
      span.count = static_cast<int32_t>(last - first + 1);
      for (int64_t j = first; j <= last; ++j) {
        const int64_t from = j * t > begin ? j * t : begin;
        const int64_t to = (j + 1) * t < end ? (j + 1) * t : end;
        weights[used++] = static_cast<float>(static_cast<double>(to - from) / static_cast<double>(s));
      }
    } else {
      // The centre of target pixel i lies at ((2 i + 1) s - t) / (2 t) in source pixels.
      const int64_t numerator = (2 * i + 1) * s - t;
      const int64_t denominator = 2 * t;
      const int64_t j = numerator <= 0 ? 0 : numerator / denominator;
      if (numerator <= 0 || j >= s - 1) {
        span.first = static_cast<int32_t>(numerator <= 0 ? 0 : s - 1);
        span.count = 1;
        weights[used++] = 1.0f;
      } else {
        const double fraction =
            static_cast<double>(numerator - j * denominator) / static_cast<double>(denominator);
        span.first = static_cast<int32_t>(j);
        span.count = 2;
        weights[used++] = static_cast<float>(1.0 - fraction);
        weights[used++] = static_cast<float>(fraction);
      }
    }
  }
}

struct Layout {
  uint64_t columnSpans, rowSpans, columnWeights, rowWeights, cachedRows, accumulator, total;
};

uint64_t AlignUp(uint64_t n) { return (n + 15) & ~uint64_t{15}; }

Layout LayoutFor(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                 int32_t targetHeight) {
  Layout layout{};
  const uint64_t rowFloats = 3 * static_cast<uint64_t>(targetWidth);
  uint64_t at = 0;
  layout.columnSpans = at;
  at = AlignUp(at + sizeof(Span) * static_cast<uint64_t>(targetWidth));
  layout.rowSpans = at;
  at = AlignUp(at + sizeof(Span) * static_cast<uint64_t>(targetHeight));
  layout.columnWeights = at;
  at = AlignUp(at + sizeof(float) * MaxWeights(sourceWidth, targetWidth));
  layout.rowWeights = at;
  at = AlignUp(at + sizeof(float) * MaxWeights(sourceHeight, targetHeight));
  layout.cachedRows = at;
  at = AlignUp(at + 2 * sizeof(float) * rowFloats);
  layout.accumulator = at;
  at = AlignUp(at + sizeof(float) * rowFloats);
  layout.total = at;
  return layout;
}

// One source row blended along x into `out` (3 floats per target pixel).
void BlendRow(const uint8_t* row, const Span* spans, const float* weights, int32_t targetWidth,
              float* out) {
  for (int32_t x = 0; x < targetWidth; ++x) {
    const Span& span = spans[x];
    const uint8_t* p = row + 3 * static_cast<size_t>(span.first);
    const float* w = weights + span.offset;
    float b = 0.0f, g = 0.0f, r = 0.0f;
    for (int32_t k = 0; k < span.count; ++k, p += 3) {
      b += w[k] * static_cast<float>(p[0]);
      g += w[k] * static_cast<float>(p[1]);
      r += w[k] * static_cast<float>(p[2]);
    }
    out[3 * x] = b;
    out[3 * x + 1] = g;
    out[3 * x + 2] = r;
  }
}

uint8_t Rounded(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(static_cast<int32_t>(v + 0.5f));
}

}  // namespace

uint64_t ResampleAreaScratchBytes(int32_t sourceWidth, int32_t sourceHeight,
                                  int32_t targetWidth, int32_t targetHeight) {
  return LayoutFor(sourceWidth, sourceHeight, targetWidth, targetHeight).total;
}

void ResampleAreaRows(int32_t sourceWidth, int32_t sourceHeight, const uint8_t* sourceRows,
                      size_t sourceStride, int32_t targetWidth, int32_t targetHeight,
                      uint8_t* targetRows, void* scratch) {
  const Layout layout = LayoutFor(sourceWidth, sourceHeight, targetWidth, targetHeight);
  uint8_t* base = static_cast<uint8_t*>(scratch);
  Span* columns = reinterpret_cast<Span*>(base + layout.columnSpans);
  Span* rows = reinterpret_cast<Span*>(base + layout.rowSpans);
  float* columnWeights = reinterpret_cast<float*>(base + layout.columnWeights);
  float* rowWeights = reinterpret_cast<float*>(base + layout.rowWeights);
  float* cached[2] = {reinterpret_cast<float*>(base + layout.cachedRows),
                      reinterpret_cast<float*>(base + layout.cachedRows) + 3 * targetWidth};
  float* accumulator = reinterpret_cast<float*>(base + layout.accumulator);
  int32_t cachedRow[2] = {-1, -1};
  BuildSpans(sourceWidth, targetWidth, columns, columnWeights);
  BuildSpans(sourceHeight, targetHeight, rows, rowWeights);

  const size_t targetStride = static_cast<size_t>(bmp::Stride24(static_cast<uint32_t>(targetWidth)));
  const size_t rowFloats = 3 * static_cast<size_t>(targetWidth);
  for (int32_t y = 0; y < targetHeight; ++y) {
    const Span& span = rows[y];
    std::memset(accumulator, 0, rowFloats * sizeof(float));
    for (int32_t k = 0; k < span.count; ++k) {
      const int32_t sourceRow = span.first + k;
      // Source rows are visited in rising order and consecutive target rows share at most
      // the source row on their common boundary, the last one blended: two blended rows in
      // the cache, the older one replaced, blend every source row once.
      int32_t slot = cachedRow[0] == sourceRow ? 0 : cachedRow[1] == sourceRow ? 1 : -1;
      if (slot < 0) {
        slot = cachedRow[0] < cachedRow[1] ? 0 : 1;
        BlendRow(sourceRows + static_cast<size_t>(sourceRow) * sourceStride, columns,
                 columnWeights, targetWidth, cached[slot]);
        cachedRow[slot] = sourceRow;
      }
      const float w = rowWeights[span.offset + k];
      const float* blended = cached[slot];
      for (size_t i = 0; i < rowFloats; ++i) accumulator[i] += w * blended[i];
    }
    uint8_t* out = targetRows + static_cast<size_t>(y) * targetStride;
    for (size_t i = 0; i < rowFloats; ++i) out[i] = Rounded(accumulator[i]);
    std::memset(out + rowFloats, 0, targetStride - rowFloats);
  }
}

BlockResult ResampleArea(const uint8_t* image, int32_t targetWidth, int32_t targetHeight) {
  if (image == nullptr || targetWidth <= 0 || targetHeight <= 0) return Status::ParamError;
  const int32_t sourceWidth = bmp::ReadI32(image + bmp::kBiWidth);
  const int32_t sourceHeight = bmp::ReadI32(image + bmp::kBiHeight);
  if (sourceWidth <= 0 || sourceHeight <= 0) return Status::ParamError;
  const uint64_t targetStride = bmp::Stride24(static_cast<uint32_t>(targetWidth));
  const std::optional<uint32_t> size = platform::CheckedBlockSize(
      bmp::kHeadersSize + targetStride * static_cast<uint32_t>(targetHeight));
  if (!size) return Status::MemoryError;
  platform::OwnedBlock scratch = platform::OwnedBlock::Allocate(
      ResampleAreaScratchBytes(sourceWidth, sourceHeight, targetWidth, targetHeight));
  if (!scratch || scratch.Lock() == nullptr) return Status::MemoryError;
  platform::OwnedBlock target = platform::OwnedBlock::Allocate(*size);
  if (!target || target.Lock() == nullptr) return Status::MemoryError;
  ResampleAreaRows(sourceWidth, sourceHeight, image + bmp::kHeadersSize,
                   static_cast<size_t>(bmp::Stride24(static_cast<uint32_t>(sourceWidth))),
                   targetWidth, targetHeight, target.data() + bmp::kHeadersSize,
                   scratch.data());
  bmp::WriteBuilt24Header(target.data(), image, targetWidth, targetHeight);
  target.Unlock();
  return target;
}

}  // namespace dedovezir
