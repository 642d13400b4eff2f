#include "host/tone_logo.h"

#include <optional>
#include <utility>

#include "bitmap/bitmap_format.h"
#include "bitmap/loader.h"
#include "halftone/ink_bitmap.h"
#include "halftone/tone_dots.h"
#include "host/status_words.h"
#include "host/task_threads.h"
#include "tone/area_resampler.h"
#include "tone/grey_tone.h"
#include "tone/ink_space.h"

namespace dedovezir::host {
namespace {

static_assert(kMinGamma == dedovezir::kMinGamma && kMaxGamma == dedovezir::kMaxGamma &&
              kDefaultGamma == dedovezir::kDarknessGamma &&
              kLinearLightGamma == dedovezir::kLinearLightGamma);

std::optional<DotMethod> MethodOf(int32_t halftone) {
  if (!IsToneHalftone(halftone)) return std::nullopt;
  switch (halftone - kFirstToneHalftone) {
    case 0: return DotMethod::kThreshold;
    case 1: return DotMethod::kBayer;
    case 2: return DotMethod::kFloydSteinberg;
    case 3: return DotMethod::kAtkinson;
    case 4: return DotMethod::kJarvis;
    case 5: return DotMethod::kSearch;
    default: return std::nullopt;
  }
}

// Pictures smaller than this take their stages in turn: starting threads for each step would
// cost more than they save.
constexpr uint64_t kThreadedPixels = uint64_t{1} << 20;

Failure OutOfMemory() { return {Status::MemoryError, "not enough memory for the logo"}; }

// A locked block of `bytes`, or nothing.
std::optional<platform::OwnedBlock> Scratch(uint64_t bytes) {
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(bytes);
  if (!block || block.Lock() == nullptr) return std::nullopt;
  return block;
}

// The tables of the grey, the tone and the ink space, in a block of their own rather than on
// a stack that may be small (WebAssembly's).
struct Tables {
  GreyTone grey;
  InkSpace space;
};

// The targets of every pixel: for one colour in ranges of rows that a runner may take side
// by side; for two colours the halftone asks for ranges of rows as it goes.
constexpr int32_t kTargetRanges = 16;

struct TargetJob {
  const Tables* tables;
  const uint8_t* pixels;  // the rows bottom-up, `stride` apart
  int32_t width, height, rangeRows;
  size_t stride;
  float* targets;  // top row first, `targetStride` apart
  size_t targetStride;
  bool twoColours;
};

// Picture rows [first, end), top first.
void WriteTargetRows(void* context, int32_t first, int32_t end) {
  const TargetJob& job = *static_cast<const TargetJob*>(context);
  const int32_t rows = end - first;
  const uint8_t* lowest = job.pixels + static_cast<size_t>(job.height - end) * job.stride;
  float* plane = job.targets + static_cast<size_t>(first) * job.targetStride;
  if (job.twoColours) {
    WriteInkPlane(job.tables->grey, job.tables->space, lowest, job.width, rows, job.stride,
                  plane, job.targetStride);
  } else {
    WriteCoverPlane(job.tables->grey, lowest, job.width, rows, job.stride, plane,
                    job.targetStride);
  }
}

void WriteTargetRange(void* context, int32_t index) {
  const TargetJob& job = *static_cast<const TargetJob*>(context);
  const int32_t first = index * job.rangeRows;
  if (first >= job.height) return;
  WriteTargetRows(context, first,
                  first + job.rangeRows < job.height ? first + job.rangeRows : job.height);
}

}  // namespace

Result<Output> MakeToneLogo(Source source, const LogoImgParam& param, const ToneOptions& tone) {
  const std::optional<DotMethod> method = MethodOf(param.halftone);
  if (param.width <= 0 || param.height <= 0 || param.colorCount <= 0 ||
      param.colors == nullptr || !method || param.brightness < 1 || param.brightness > 5) {
    return FailureOf(Status::ParamError);
  }
  if (std::optional<Failure> refused = CheckToneOptions(tone)) return *refused;
  const int32_t width = param.width;
  const int32_t height = param.height;
  const bool twoColours = param.colorCount >= 2;

  platform::OwnedBlock image;
  if (const Status status = DecodeRgb24Image(std::move(source.bitmap)).TakeLocked(image);
      status != Status::Success) {
    if (status == Status::FormatError) {
      return Failure{status, source.subject + " is not a supported or intact bitmap"};
    }
    return status == Status::MemoryError ? OutOfMemory() : FailureOf(status);
  }
  if (bmp::ReadI32(image.data() + bmp::kBiWidth) != width ||
      bmp::ReadI32(image.data() + bmp::kBiHeight) != height) {
    BlockResult resampled = ResampleArea(image.data(), width, height);
    image.Reset();
    if (resampled.TakeLocked(image) != Status::Success) return OutOfMemory();
  }
  const uint8_t* pixels = image.data() + bmp::kHeadersSize;
  const size_t stride = static_cast<size_t>(bmp::Stride24(static_cast<uint32_t>(width)));

  std::optional<platform::OwnedBlock> tablesBlock = Scratch(sizeof(Tables));
  if (!tablesBlock) return OutOfMemory();
  Tables& tables = *reinterpret_cast<Tables*>(tablesBlock->data());
  GreyToneSettings settings;
  settings.brightness = param.brightness;
  settings.stretch = tone.stretch;
  settings.gamma = tone.gamma;
  BuildGreyTone(settings, pixels, width, height, stride, tables.grey);

  // The targets (floats, one or three a pixel) and the inks (a byte a pixel), top row first.
  const int32_t channels = twoColours ? 3 : 1;
  const uint64_t pixelCount = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  std::optional<platform::OwnedBlock> targetBlock =
      Scratch(sizeof(float) * static_cast<uint64_t>(channels) * pixelCount);
  if (!targetBlock) return OutOfMemory();
  float* targets = reinterpret_cast<float*>(targetBlock->data());
  const size_t targetStride = static_cast<size_t>(channels) * static_cast<size_t>(width);
  const RunTasks run = pixelCount >= kThreadedPixels ? TaskThreads() : nullptr;
  TargetJob targetJob{&tables, pixels, width, height, (height + kTargetRanges - 1) / kTargetRanges,
                      stride, targets, targetStride, twoColours};
  InkPoints inks{};
  if (twoColours) {
    BuildInkSpace(tables.space);
    InkColourPoint(tables.grey, tables.space, 0xFFFFFF, inks.point[0]);
    InkColourPoint(tables.grey, tables.space, PrintedColour(param.colors[0]), inks.point[1]);
    InkColourPoint(tables.grey, tables.space, PrintedColour(param.colors[1]), inks.point[2]);
  } else {
    if (run != nullptr) {
      run(kTargetRanges, WriteTargetRange, &targetJob);
    } else {
      for (int32_t i = 0; i < kTargetRanges; ++i) WriteTargetRange(&targetJob, i);
    }
    image.Reset();
    tablesBlock->Reset();
  }

  std::optional<platform::OwnedBlock> inkBlock = Scratch(pixelCount);
  if (!inkBlock) return OutOfMemory();
  uint8_t* placed = inkBlock->data();
  const size_t inkStride = static_cast<size_t>(width);
  // Two colours: the targets are written range by range as the halftone comes to them, from
  // the picture and the tables, which are kept until then.
  const TargetWriter writer{WriteTargetRows, &targetJob};
  const bool done =
      twoColours
          ? PlaceInks(*method, targets, targetStride, width, height, inks, placed, inkStride,
                      run, &writer)
          : PlaceDots(*method, targets, targetStride, width, height, placed, inkStride, run);
  if (!done) return OutOfMemory();
  image.Reset();
  tablesBlock->Reset();
  targetBlock->Reset();

  CommandOutput output;
  if (const Status status = BuildInkBitmap(width, height,
                                           static_cast<int64_t>(param.colorCount) + 1,
                                           param.colors, placed, inkStride)
                                .TakeLocked(output.block);
      status != Status::Success) {
    return status == Status::MemoryError ? OutOfMemory() : FailureOf(status);
  }
  output.length = bmp::ReadU32(output.block.data() + bmp::kBfSize);
  return Output(std::move(output));
}

}  // namespace dedovezir::host
