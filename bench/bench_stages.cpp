// One benchmark per pixel stage, on photo-like pictures of each size, through the internal
// functions. Stages that work in place get a fresh copy of their input outside the timing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "bitmap/loader.h"
#include "halftone/block_threshold.h"
#include "halftone/error_diffusion.h"
#include "halftone/grey_levels.h"
#include "halftone/logo_bitmap.h"
#include "halftone/ordered_dither.h"
#include "halftone/tone_dots.h"
#include "host/task_threads.h"
#include "tone/area_resampler.h"
#include "tone/auto_levels.h"
#include "tone/brightness_curve.h"
#include "tone/grey_tone.h"
#include "tone/ink_space.h"
#include "tone/resampler.h"

namespace {

using bench::Bytes;
using bench::Picture;

// The low byte is red, so 0x0000FF is pure red.
constexpr uint32_t kPrintColors[2] = {0x000000u, 0x0000FFu};  // black and red

// Row length of a level image: one byte per pixel, rounded up to a multiple of four, so a width of
// 577 gives 580.
size_t LevelStride(int32_t width) { return (static_cast<size_t>(width) + 3) & ~size_t{3}; }

std::string SizeName(const benchmark::State& state) {
  return std::to_string(bench::Width(state)) + "x" + std::to_string(bench::Height(state));
}

// The ordered-dither LevelImage of the auto-levelled picture: what the threshold and the
// output builder see in a logo conversion.
const Bytes& LevelsFor(const benchmark::State& state) {
  // Lives for the whole run, so benchmarks of the same size share one image. Callers get a const
  // reference and have to copy it before letting a stage write to it.
  static std::map<std::pair<int32_t, int32_t>, std::unique_ptr<Bytes>> cache;
  const std::pair<int32_t, int32_t> size{bench::Width(state), bench::Height(state)};
  auto found = cache.find(size);
  // The first call for a size does all the work here, which is why the benchmarks fetch their
  // levels ahead of the timed loop.
  if (found == cache.end()) {
    const Picture& picture = bench::PictureFor(state);
    Bytes levelled(picture.rows.size());
    dedovezir::AutoLevels(picture.rows.data(), levelled.data(), picture.width, picture.height,
                          picture.stride);
    // The dither gets a buffer as large as the 24-bit rows, and only the front part, one byte per
    // pixel, is kept: at 576 x 360 that is 207360 of 622080 bytes.
    auto levels = std::make_unique<Bytes>(picture.rows.size());
    dedovezir::OrderedDither(levelled.data(), levels->data(), picture.height, picture.width,
                             picture.stride);
    levels->resize(LevelStride(picture.width) * static_cast<size_t>(picture.height));
    found = cache.emplace(size, std::move(levels)).first;
  }
  return *found->second;
}

// --- Loader, per source depth ---------------------------------------------------------------

enum class Depth { kRgb24, kPalette8, kRle8, kMasks16, kMasks32 };

// The file is prepared before the loop, so only the load is timed, along with the release of the
// image at the end of each pass.
void BM_Load(benchmark::State& state, Depth depth) {
  // Indexed by the value of Depth, so the names must stay in the order of the enumerators.
  static const char* const kNames[] = {"rgb24", "pal8", "rle8", "rgb16", "rgb32"};
  const int index = static_cast<int>(depth);
  // Depth and size are both part of the name, so no two cases share a scratch file.
  const std::string path = bench::ScratchFile(
      std::string("load-") + kNames[index] + "-" + SizeName(state) + ".bmp", [&]() {
        const Picture& picture = bench::PictureFor(state);
        switch (depth) {
          case Depth::kRgb24: return bench::Encode24(picture);
          case Depth::kPalette8: return bench::EncodePalette8(picture);
          case Depth::kRle8: return bench::EncodeRle8(picture);
          case Depth::kMasks16: return bench::Encode16(picture);
          case Depth::kMasks32: return bench::Encode32(picture);
        }
        // Not reached for the five enumerators; it gives the lambda a return value on every path.
        return Bytes{};
      });
  const std::u16string libraryPath = bench::LibraryPath(path);
  for (auto _ : state) {
    dedovezir::platform::OwnedBlock image =
        dedovezir::LoadRgb24Image(libraryPath.c_str()).Take();
    if (!image) {
      // SkipWithError only marks the run as failed and does not leave the loop, hence the break
      // here and in the other benchmarks.
      state.SkipWithError("the loader refused the file");
      break;
    }
    // Makes the result count as used, so the compiler cannot drop the work that produced it.
    benchmark::DoNotOptimize(image.size());
  }
  bench::CountMegapixels(state);
}
BENCHMARK_CAPTURE(BM_Load, rgb24_pass_through, Depth::kRgb24)->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_Load, palette8, Depth::kPalette8)->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_Load, rle8, Depth::kRle8)->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_Load, rgb16, Depth::kMasks16)->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_Load, rgb32, Depth::kMasks32)->Apply(bench::PictureSizes);

// --- Tone and geometry ----------------------------------------------------------------------

// To the picture's own size, as the resize command always does: every output pixel is looked
// up through both steps.
void BM_Resample(benchmark::State& state) {
  const Picture& picture = bench::PictureFor(state);
  for (auto _ : state) {
    // Source and target sizes are the same, so the megapixels counted below hold for both input
    // and output.
    dedovezir::platform::OwnedBlock resized =
        dedovezir::ResampleRgb24(picture.width, picture.height, picture.width, picture.height,
                                 picture.rows.data(), picture.stride, 54)
            .Take();
    if (!resized) {
      state.SkipWithError("the resampler returned nothing");
      break;
    }
    benchmark::DoNotOptimize(resized.size());
  }
  bench::CountMegapixels(state);
}
BENCHMARK(BM_Resample)->Apply(bench::PictureSizes);

// A table lookup per byte, so its speed does not depend on the values it has already changed.
void BM_BrightnessCurve(benchmark::State& state) {
  const Picture& picture = bench::PictureFor(state);
  // Copied once rather than per pass: the curve runs again over its own output, and the shared
  // picture stays as it was for other benchmarks.
  Bytes pixels = picture.rows;
  for (auto _ : state) {
    dedovezir::ApplyBrightnessCurve(2, picture.width, picture.height, picture.stride,
                                    pixels.data());
    // Makes the compiler treat the written pixels as read by someone, so the stores are not
    // removed.
    benchmark::ClobberMemory();
  }
  bench::CountMegapixels(state);
}
BENCHMARK(BM_BrightnessCurve)->Apply(bench::PictureSizes);

void BM_AutoLevels(benchmark::State& state) {
  const Picture& picture = bench::PictureFor(state);
  // Allocated once outside the loop. The stage reads one buffer and writes another, so its input
  // needs no refresh between passes.
  Bytes destination(picture.rows.size());
  for (auto _ : state) {
    dedovezir::AutoLevels(picture.rows.data(), destination.data(), picture.width,
                          picture.height, picture.stride);
    benchmark::ClobberMemory();
  }
  bench::CountMegapixels(state);
}
BENCHMARK(BM_AutoLevels)->Apply(bench::PictureSizes);

// --- Halftone methods -----------------------------------------------------------------------

void BM_QuantizeGrey(benchmark::State& state) {
  const Picture& picture = bench::PictureFor(state);
  Bytes pixels(picture.rows.size());
  for (auto _ : state) {
    state.PauseTiming();
    // The stage overwrites its input, so without this copy every pass after the first would work
    // on pixels that are already quantised. The clock is stopped so that the copy does not count.
    std::memcpy(pixels.data(), picture.rows.data(), pixels.size());
    state.ResumeTiming();
    dedovezir::QuantizeGrey(picture.width, picture.height, pixels.data());
    benchmark::ClobberMemory();
  }
  bench::CountMegapixels(state);
}
BENCHMARK(BM_QuantizeGrey)->Apply(bench::PictureSizes);

using HalftoneFn = bool (*)(const uint8_t*, uint8_t*, int32_t, int32_t, size_t);

// The dither takes no memory and cannot fail.
bool Dither(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
            size_t stride) {
  // Height comes before width here, unlike in AutoLevels. Both are int32_t, so swapped arguments
  // would still compile.
  dedovezir::OrderedDither(source, destination, height, width, stride);
  return true;
}

// Runs any stage with the HalftoneFn signature. Dither exists to give the ordered dither, which
// has no result to return, the bool that this signature asks for.
void BM_Halftone(benchmark::State& state, HalftoneFn halftone) {
  const Picture& picture = bench::PictureFor(state);
  Bytes destination(picture.rows.size());
  for (auto _ : state) {
    if (!halftone(picture.rows.data(), destination.data(), picture.height, picture.width,
                  picture.stride)) {
      state.SkipWithError("the halftone stage could not get its memory");
      break;
    }
    benchmark::ClobberMemory();
  }
  bench::CountMegapixels(state);
}
BENCHMARK_CAPTURE(BM_Halftone, ordered_dither, Dither)
    ->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_Halftone, error_diffusion, dedovezir::ErrorDiffusion)
    ->Apply(bench::PictureSizes);

// The error diffusion by each path this processor runs, side by side (the stage above takes
// the widest).
void BM_DiffusionPath(benchmark::State& state, dedovezir::DiffusionPath path) {
  // Asked before anything is prepared: a path this processor cannot run is reported as skipped,
  // and the function returns without entering the loop.
  if (!dedovezir::DiffusionPathRuns(path)) {
    state.SkipWithError("this path does not run here");
    return;
  }
  const Picture& picture = bench::PictureFor(state);
  Bytes destination(picture.rows.size());
  for (auto _ : state) {
    // The same picture and buffers for each path, so the timings differ by the path alone.
    if (!dedovezir::ErrorDiffusionBy(path, picture.rows.data(), destination.data(),
                                     picture.height, picture.width, picture.stride, nullptr)) {
      state.SkipWithError("the halftone stage could not get its memory");
      break;
    }
    benchmark::ClobberMemory();
  }
  bench::CountMegapixels(state);
}
BENCHMARK_CAPTURE(BM_DiffusionPath, row_by_row, dedovezir::DiffusionPath::kRowByRow)
    ->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_DiffusionPath, four_rows_128, dedovezir::DiffusionPath::kFourRows128)
    ->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_DiffusionPath, eight_rows_256, dedovezir::DiffusionPath::kEightRows256)
    ->Apply(bench::PictureSizes);

// --- Tone-keeping halftones -------------------------------------------------------------------

// The photo-like picture's targets, top row first: its ink cover (one colour), or its points
// in the ink space (two colours), made once per size.
const std::vector<float>& TargetsFor(const benchmark::State& state, bool twoColours) {
  // twoColours belongs to the key because the two kinds of target differ in length and content at
  // the same size.
  static std::map<std::tuple<int32_t, int32_t, bool>, std::unique_ptr<std::vector<float>>> cache;
  const std::tuple<int32_t, int32_t, bool> key{bench::Width(state), bench::Height(state),
                                               twoColours};
  auto found = cache.find(key);
  if (found == cache.end()) {
    const Picture& picture = bench::PictureFor(state);
    auto tables = std::make_unique<dedovezir::InkSpace>();
    auto grey = std::make_unique<dedovezir::GreyTone>();
    // The tone has to be built first, as both plane writers below read it. The empty braces pass
    // default settings.
    dedovezir::BuildGreyTone({}, picture.rows.data(), picture.width, picture.height,
                             picture.stride, *grey);
    // Three floats per pixel for ink-space points, one for cover: 622080 against 207360 floats at
    // 576 x 360.
    const size_t channels = twoColours ? 3 : 1;
    auto targets = std::make_unique<std::vector<float>>(
        channels * static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    if (twoColours) {
      // The tables are filled only on this branch, and before WriteInkPlane, which takes them as
      // input.
      dedovezir::BuildInkSpace(*tables);
      // The last argument is the row step in floats, not bytes; rows follow each other without
      // padding.
      dedovezir::WriteInkPlane(*grey, *tables, picture.rows.data(), picture.width,
                               picture.height, picture.stride, targets->data(),
                               3 * static_cast<size_t>(picture.width));
    } else {
      dedovezir::WriteCoverPlane(*grey, picture.rows.data(), picture.width, picture.height,
                                 picture.stride, targets->data(),
                                 static_cast<size_t>(picture.width));
    }
    found = cache.emplace(key, std::move(targets)).first;
  }
  return *found->second;
}

// Black and red inks in the ink space of the default tone.
dedovezir::InkPoints BlackAndRedInks() {
  auto space = std::make_unique<dedovezir::InkSpace>();
  auto grey = std::make_unique<dedovezir::GreyTone>();
  // The same default settings as in TargetsFor, but with no picture: null rows and zero sizes. The
  // inks and the targets have to lie in the same space for distances between them to mean
  // anything.
  dedovezir::BuildGreyTone({}, nullptr, 0, 0, 0, *grey);
  dedovezir::BuildInkSpace(*space);
  dedovezir::InkPoints inks{};
  // Point 0 is white, the bare paper; points 1 and 2 follow the order of kPrintColors.
  dedovezir::InkColourPoint(*grey, *space, 0xFFFFFF, inks.point[0]);
  dedovezir::InkColourPoint(*grey, *space, kPrintColors[0], inks.point[1]);
  dedovezir::InkColourPoint(*grey, *space, kPrintColors[1], inks.point[2]);
  return inks;
}

// One colour: the cover plane to dots.
void BM_ToneDots(benchmark::State& state, dedovezir::DotMethod method) {
  // Passed on as const, so every pass sees the same cover and no copy is needed, unlike in
  // BM_ToneInks.
  const std::vector<float>& cover = TargetsFor(state, false);
  const int32_t width = bench::Width(state);
  const int32_t height = bench::Height(state);
  Bytes dots(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (auto _ : state) {
    // Both row steps equal the width: the plane counts in floats and the dots in bytes, one of
    // each per pixel.
    if (!dedovezir::PlaceDots(method, cover.data(), static_cast<size_t>(width), width,
                              height, dots.data(), static_cast<size_t>(width))) {
      state.SkipWithError("the dots could not get their memory");
      break;
    }
    benchmark::ClobberMemory();
  }
  bench::CountMegapixels(state);
}
BENCHMARK_CAPTURE(BM_ToneDots, threshold, dedovezir::DotMethod::kThreshold)
    ->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_ToneDots, bayer, dedovezir::DotMethod::kBayer)->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_ToneDots, floyd_steinberg, dedovezir::DotMethod::kFloydSteinberg)
    ->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_ToneDots, atkinson, dedovezir::DotMethod::kAtkinson)
    ->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_ToneDots, jarvis, dedovezir::DotMethod::kJarvis)
    ->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_ToneDots, dbs, dedovezir::DotMethod::kSearch)->Apply(bench::PictureSizes);

// Two colours (black and red): the ink-space plane to inks; the targets, which the methods
// replace by their mixes, are copied back outside the timing.
void BM_ToneInks(benchmark::State& state, dedovezir::DotMethod method, bool threads) {
  const std::vector<float>& targets = TargetsFor(state, true);
  const dedovezir::InkPoints inks = BlackAndRedInks();
  const int32_t width = bench::Width(state);
  const int32_t height = bench::Height(state);
  // A private copy, because the targets are cached and shared by all the two-colour methods;
  // writing into them would change the input of later passes and later benchmarks.
  std::vector<float> work(targets.size());
  Bytes placed(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (auto _ : state) {
    state.PauseTiming();
    // memcpy counts bytes, hence the sizeof: 576 x 360 pixels of three floats are 2488320 bytes.
    std::memcpy(work.data(), targets.data(), sizeof(float) * targets.size());
    state.ResumeTiming();
    // The dbs and dbs_threads cases differ only in the last argument, null or the host's threads,
    // so comparing them shows what the threads bring.
    if (!dedovezir::PlaceInks(method, work.data(), 3 * static_cast<size_t>(width), width, height,
                              inks, placed.data(), static_cast<size_t>(width),
                              threads ? dedovezir::host::TaskThreads() : nullptr)) {
      state.SkipWithError("the inks could not get their memory");
      break;
    }
    benchmark::ClobberMemory();
  }
  bench::CountMegapixels(state);
}
BENCHMARK_CAPTURE(BM_ToneInks, threshold, dedovezir::DotMethod::kThreshold, false)
    ->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_ToneInks, floyd_steinberg, dedovezir::DotMethod::kFloydSteinberg, false)
    ->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_ToneInks, atkinson, dedovezir::DotMethod::kAtkinson, false)
    ->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_ToneInks, jarvis, dedovezir::DotMethod::kJarvis, false)
    ->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_ToneInks, dbs, dedovezir::DotMethod::kSearch, false)
    ->Apply(bench::PictureSizes);
// As the host runs them on large pictures: the mixing and the search side by side.
BENCHMARK_CAPTURE(BM_ToneInks, dbs_threads, dedovezir::DotMethod::kSearch, true)
    ->Apply(bench::PictureSizes);

// To half the size by the area average, and from there back by bilinear blending.
void BM_ResampleArea(benchmark::State& state, bool enlarge) {
  const Picture& picture = bench::PictureFor(state);
  // Odd sizes round down: 577 becomes 288, and the enlarging case then goes from 288 back to 577.
  const int32_t halfWidth = picture.width / 2;
  const int32_t halfHeight = picture.height / 2;
  const int32_t fromWidth = enlarge ? halfWidth : picture.width;
  const int32_t fromHeight = enlarge ? halfHeight : picture.height;
  const int32_t toWidth = enlarge ? picture.width : halfWidth;
  const int32_t toHeight = enlarge ? picture.height : halfHeight;
  // Strides are worked out from each side's own width. A width of 288 gives 864 bytes, already a
  // multiple of four; 289 gives 867, rounded up to 868.
  const size_t fromStride = (3 * static_cast<size_t>(fromWidth) + 3) & ~size_t{3};
  const size_t toStride = (3 * static_cast<size_t>(toWidth) + 3) & ~size_t{3};
  Bytes target(toStride * static_cast<size_t>(toHeight));
  // The size depends on all four dimensions, so it is asked for in the same direction as the call
  // below. Allocating ahead of the loop keeps it out of the timing.
  Bytes scratch(static_cast<size_t>(
      dedovezir::ResampleAreaScratchBytes(fromWidth, fromHeight, toWidth, toHeight)));
  for (auto _ : state) {
    // When enlarging, the source is the front of the full picture's buffer read with the shorter
    // stride, not the output of the to_half case. Half the rows at no more than the full stride
    // stay inside the buffer.
    dedovezir::ResampleAreaRows(fromWidth, fromHeight, picture.rows.data(),
                                enlarge ? fromStride : picture.stride, toWidth, toHeight,
                                target.data(), scratch.data());
    benchmark::ClobberMemory();
  }
  bench::CountMegapixels(state);
}
BENCHMARK_CAPTURE(BM_ResampleArea, to_half, false)->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_ResampleArea, from_half, true)->Apply(bench::PictureSizes);

// --- Threshold and output bitmap ------------------------------------------------------------

void BM_ThresholdBlocks(benchmark::State& state, int32_t outputLevels) {
  // The threshold writes to a separate buffer and leaves the cached levels alone, so they can be
  // used directly without a copy per pass.
  const Bytes& levels = LevelsFor(state);
  Bytes destination(levels.size());
  const int32_t width = bench::Width(state);
  const int32_t height = bench::Height(state);
  for (auto _ : state) {
    // The stride must be the LevelStride that LevelsFor used when it cut the image to size, or
    // rows would be read from the wrong offsets.
    dedovezir::ThresholdBlocks(width, height, LevelStride(width), levels.data(),
                               destination.data(), outputLevels);
    benchmark::ClobberMemory();
  }
  bench::CountMegapixels(state);
}
BENCHMARK_CAPTURE(BM_ThresholdBlocks, two_values, 2)->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_ThresholdBlocks, three_values, 3)->Apply(bench::PictureSizes);

// Palette entries 2 builds the 1-bit form (which uses the levels as scratch), 3 the 8-bit form.
void BM_BuildLogoBitmap(benchmark::State& state, int64_t paletteEntries) {
  const Bytes& levels = LevelsFor(state);
  // The builder is given this copy because the cached levels also feed BM_ThresholdBlocks and the
  // other palette form.
  Bytes scratch(levels.size());
  for (auto _ : state) {
    state.PauseTiming();
    // Restored before each pass, since the previous one may have left the 1-bit form's scratch
    // data in place of the levels.
    std::memcpy(scratch.data(), levels.data(), levels.size());
    state.ResumeTiming();
    dedovezir::platform::OwnedBlock bitmap =
        dedovezir::BuildLogoBitmap(bench::Width(state), bench::Height(state), paletteEntries,
                                   kPrintColors, scratch.data())
            .Take();
    if (!bitmap) {
      state.SkipWithError("the output builder returned nothing");
      break;
    }
    benchmark::DoNotOptimize(bitmap.size());
  }
  bench::CountMegapixels(state);
}
BENCHMARK_CAPTURE(BM_BuildLogoBitmap, one_bit, 2)->Apply(bench::PictureSizes);
BENCHMARK_CAPTURE(BM_BuildLogoBitmap, eight_bit, 3)->Apply(bench::PictureSizes);

}  // namespace
