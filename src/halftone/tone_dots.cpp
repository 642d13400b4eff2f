#include "halftone/tone_dots.h"

#include <atomic>
#include <optional>
#include <thread>

#include "halftone/diffused_dots.h"
#include "halftone/ink_mix.h"
#include "halftone/ink_plane.h"
#include "halftone/searched_dots.h"

namespace dedovezir {
namespace {

// The Bayer matrix of side 2n from that of side n: [[4m, 4m + 2], [4m + 3, 4m + 1]].
struct Bayer8 {
  uint8_t at[8][8];
};

constexpr Bayer8 MakeBayer8() {
  Bayer8 m{};
  for (int32_t side = 1; side < 8; side *= 2) {
    for (int32_t y = side - 1; y >= 0; --y) {
      for (int32_t x = side - 1; x >= 0; --x) {
        const uint8_t v = static_cast<uint8_t>(4 * m.at[y][x]);
        m.at[y][x] = v;
        m.at[y][x + side] = static_cast<uint8_t>(v + 2);
        m.at[y + side][x] = static_cast<uint8_t>(v + 3);
        m.at[y + side][x + side] = static_cast<uint8_t>(v + 1);
      }
    }
  }
  return m;
}

constexpr Bayer8 kBayer = MakeBayer8();

// The threshold of matrix entry i: the middle of its 64th, so that a cover of k / 64 inks
// exactly k of the 64 positions, 0 none and 1 all.
float BayerThreshold(int32_t x, int32_t y) {
  return (static_cast<float>(kBayer.at[y & 7][x & 7]) + 0.5f) / 64.0f;
}

void ThresholdDots(const float* cover, size_t coverStride, int32_t width, int32_t height,
                   uint8_t* dots, size_t dotStride) {
  for (int32_t y = 0; y < height; ++y) {
    const float* row = cover + static_cast<size_t>(y) * coverStride;
    uint8_t* out = dots + static_cast<size_t>(y) * dotStride;
    for (int32_t x = 0; x < width; ++x) out[x] = row[x] >= 0.5f ? 1 : 0;
  }
}

void BayerDots(const float* cover, size_t coverStride, int32_t width, int32_t height,
               uint8_t* dots, size_t dotStride) {
  for (int32_t y = 0; y < height; ++y) {
    const float* row = cover + static_cast<size_t>(y) * coverStride;
    uint8_t* out = dots + static_cast<size_t>(y) * dotStride;
    for (int32_t x = 0; x < width; ++x) out[x] = row[x] > BayerThreshold(x, y) ? 1 : 0;
  }
}

// Two colours: each target becomes its nearest mix, given by its coordinates in the inks'
// plane (the first two of its three floats); the threshold takes the ink with the largest
// weight (the nearest ink, for a colour inside the triangle, when the inks are far apart
// alike; exactly the ink for a pixel of an ink's colour), the matrix the ink whose share of
// the cumulative weights holds the threshold.
void MixInks(DotMethod method, float* targets, size_t targetStride, int32_t width,
             int32_t first, int32_t end, const InkTriangle& triangle, const InkPlane& plane,
             uint8_t* inks, size_t inkStride) {
  for (int32_t y = first; y < end; ++y) {
    float* row = targets + static_cast<size_t>(y) * targetStride;
    uint8_t* out = inks + static_cast<size_t>(y) * inkStride;
    for (int32_t x = 0; x < width; ++x) {
      float* point = row + 3 * x;
      float weight[3];
      float coordinates[2];
      PlaneCoordinates(plane, point, coordinates);
      NearestMix(triangle, coordinates, weight, point);
      point[2] = 0.0f;
      if (method == DotMethod::kThreshold) {
        uint8_t best = 0;
        for (uint8_t k = 1; k < 3; ++k) {
          if (weight[k] > weight[best]) best = k;
        }
        out[x] = best;
      } else if (method == DotMethod::kBayer) {
        const float t = BayerThreshold(x, y);
        out[x] = t < weight[1] ? 1 : t < weight[1] + weight[2] ? 2 : 0;
      }
    }
  }
}

// The writing and mixing of every pixel's target, in ranges of rows that a runner may take
// side by side. Each range is taken once, by whoever comes first: a task of the runner, or
// the diffusion when it reaches a range no one has taken. So the diffusion never waits for
// a range that is not being worked on, whatever order the runner takes the tasks in.
constexpr int32_t kMixRanges = 64;

enum : int32_t { kRangeFree, kRangeTaken, kRangeMixed };

struct MixJob {
  DotMethod method;
  float* targets;
  size_t targetStride;
  int32_t width, height, rangeRows;
  InkTriangle triangle;
  InkPlane plane;
  uint8_t* inks;
  size_t inkStride;
  const TargetWriter* writer;
  std::atomic<int32_t> state[kMixRanges];
};

void TakeRange(MixJob& job, int32_t index) {
  int32_t expected = kRangeFree;
  if (!job.state[index].compare_exchange_strong(expected, kRangeTaken,
                                                std::memory_order_acquire)) {
    return;
  }
  const int32_t first = index * job.rangeRows;
  if (first < job.height) {
    const int32_t end = first + job.rangeRows < job.height ? first + job.rangeRows : job.height;
    if (job.writer != nullptr) job.writer->write(job.writer->context, first, end);
    MixInks(job.method, job.targets, job.targetStride, job.width, first, end, job.triangle,
            job.plane, job.inks, job.inkStride);
  }
  job.state[index].store(kRangeMixed, std::memory_order_release);
}

void MixRange(void* context, int32_t index) { TakeRange(*static_cast<MixJob*>(context), index); }

// The diffusion's gate: row y may be read once its range is mixed.
void WaitForMixedRow(void* context, int32_t row) {
  MixJob& job = *static_cast<MixJob*>(context);
  if (row % job.rangeRows != 0) return;
  const int32_t index = row / job.rangeRows;
  TakeRange(job, index);
  while (job.state[index].load(std::memory_order_acquire) != kRangeMixed) {
    std::this_thread::yield();
  }
}

// Two colours diffused on a runner: the diffusion is the first task, and takes the first range
// itself; the ranges' tasks follow, so that the ranges are mixed from the top down ahead of
// the diffusion, which follows them down the picture.
struct PipelineJob {
  MixJob* mix;
  DiffusionKernel kernel;
  bool diffused;
};

void PipelineTask(void* context, int32_t index) {
  PipelineJob& job = *static_cast<PipelineJob*>(context);
  MixJob& mix = *job.mix;
  if (index > 0) {
    TakeRange(mix, index - 1);
    return;
  }
  const RowGate gate{WaitForMixedRow, &mix};
  job.diffused = DiffuseInks(job.kernel, mix.targets, mix.targetStride, mix.width, mix.height,
                             mix.plane, mix.inks, mix.inkStride, &gate);
}

std::optional<DiffusionKernel> KernelOf(DotMethod method) {
  switch (method) {
    case DotMethod::kFloydSteinberg: return DiffusionKernel::kFloydSteinberg;
    case DotMethod::kAtkinson: return DiffusionKernel::kAtkinson;
    case DotMethod::kJarvis: return DiffusionKernel::kJarvis;
    default: return std::nullopt;
  }
}

// The search's start on a large picture: Floyd-Steinberg in ranges of rows, each diffused on
// its own (no error carried from one to the next) so that a runner may take them side by
// side. The seams between ranges are what the search then corrects. Whether a picture is
// started in ranges depends on its size alone, so the bytes do not depend on the runner.
constexpr uint64_t kRangedStartPixels = uint64_t{1} << 20;
constexpr int32_t kStartRanges = 8;

int32_t StartRangeRows(int32_t width, int32_t height) {
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (pixels < kRangedStartPixels) return height;
  return (height + kStartRanges - 1) / kStartRanges;
}

struct StartJob {
  const float* targets;  // one float a pixel (cover) or three (the plane's coordinates)
  size_t targetStride;
  int32_t width, height, rangeRows;
  const InkPlane* plane;  // null for one colour
  uint8_t* out;
  size_t outStride;
  bool failed[kStartRanges];
};

void StartRange(void* context, int32_t index) {
  StartJob& job = *static_cast<StartJob*>(context);
  const int32_t first = index * job.rangeRows;
  if (first >= job.height) return;
  const int32_t rows = first + job.rangeRows < job.height ? job.rangeRows : job.height - first;
  const float* targets = job.targets + static_cast<size_t>(first) * job.targetStride;
  uint8_t* out = job.out + static_cast<size_t>(first) * job.outStride;
  job.failed[index] =
      job.plane == nullptr
          ? !DiffuseDots(DiffusionKernel::kFloydSteinberg, targets, job.targetStride, job.width,
                         rows, out, job.outStride)
          : !DiffuseInks(DiffusionKernel::kFloydSteinberg, targets, job.targetStride, job.width,
                         rows, *job.plane, out, job.outStride);
}

bool DiffuseStart(const float* targets, size_t targetStride, int32_t width, int32_t height,
                  const InkPlane* plane, uint8_t* out, size_t outStride, RunTasks run) {
  StartJob job{targets, targetStride, width, height, StartRangeRows(width, height),
               plane, out, outStride, {}};
  const int32_t ranges = (height + job.rangeRows - 1) / job.rangeRows;
  if (run != nullptr && ranges > 1) {
    run(ranges, StartRange, &job);
  } else {
    for (int32_t i = 0; i < ranges; ++i) StartRange(&job, i);
  }
  for (int32_t i = 0; i < ranges; ++i) {
    if (job.failed[i]) return false;
  }
  return true;
}

}  // namespace

uint8_t BayerIndex(int32_t x, int32_t y) { return kBayer.at[y & 7][x & 7]; }

bool PlaceDots(DotMethod method, const float* cover, size_t coverStride, int32_t width,
               int32_t height, uint8_t* dots, size_t dotStride, RunTasks run) {
  if (width <= 0 || height <= 0) return true;
  switch (method) {
    case DotMethod::kThreshold:
      ThresholdDots(cover, coverStride, width, height, dots, dotStride);
      return true;
    case DotMethod::kBayer:
      BayerDots(cover, coverStride, width, height, dots, dotStride);
      return true;
    case DotMethod::kFloydSteinberg:
      return DiffuseDots(DiffusionKernel::kFloydSteinberg, cover, coverStride, width, height,
                         dots, dotStride);
    case DotMethod::kAtkinson:
      return DiffuseDots(DiffusionKernel::kAtkinson, cover, coverStride, width, height, dots,
                         dotStride);
    case DotMethod::kJarvis:
      return DiffuseDots(DiffusionKernel::kJarvis, cover, coverStride, width, height, dots,
                         dotStride);
    case DotMethod::kSearch:
      return DiffuseStart(cover, coverStride, width, height, nullptr, dots, dotStride, run) &&
             SearchDots(cover, coverStride, width, height, dots, dotStride, run);
  }
  return false;
}

bool PlaceInks(DotMethod method, float* targets, size_t targetStride, int32_t width,
               int32_t height, const InkPoints& points, uint8_t* inks, size_t inkStride,
               RunTasks run, const TargetWriter* writer) {
  if (width <= 0 || height <= 0) return true;
  const InkPlane plane = MakeInkPlane(points);
  const int32_t rangeRows = (height + kMixRanges - 1) / kMixRanges;
  MixJob job{method, targets,   targetStride, width,  height, rangeRows, MakeInkTriangle(plane),
             plane,  inks,      inkStride,    writer, {}};
  for (std::atomic<int32_t>& state : job.state) state.store(kRangeFree, std::memory_order_relaxed);
  if (const std::optional<DiffusionKernel> kernel = KernelOf(method)) {
    // In turn, the diffusion takes each range as it comes to it.
    PipelineJob pipeline{&job, *kernel, false};
    if (run != nullptr) {
      run(kMixRanges + 1, PipelineTask, &pipeline);
    } else {
      PipelineTask(&pipeline, 0);
    }
    return pipeline.diffused;
  }
  if (run != nullptr) {
    run(kMixRanges, MixRange, &job);
  } else {
    for (int32_t i = 0; i < kMixRanges; ++i) TakeRange(job, i);
  }
  if (method != DotMethod::kSearch) return true;
  return DiffuseStart(targets, targetStride, width, height, &plane, inks, inkStride, run) &&
         SearchInks(targets, targetStride, width, height, plane, inks, inkStride, run);
}

}  // namespace dedovezir
