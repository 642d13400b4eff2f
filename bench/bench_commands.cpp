// The four exports end to end, from a 24-bit file to a file, both in a scratch directory
// (so mostly in the page cache: this measures the library, not the disk); and the logo
// conversion with its source and output in memory.
#include <benchmark/benchmark.h>

#include <string>

#include "api/kept_output.h"
#include "api/logo_api.h"
#include "bench_support.h"

namespace {

constexpr uint32_t kPrintColors[2] = {0x000000u, 0x0000FFu};  // black and red

using ExportFn = int32_t(LOGOIMG_CALL*)(const LogoImgPathChar*, const LogoImgParam*,
                                        const LogoImgPathChar*);

void RunExport(benchmark::State& state, ExportFn fn, const LogoImgParam& param,
               const std::string& outputName) {
  const std::string size = std::to_string(bench::Width(state)) + "x" +
                           std::to_string(bench::Height(state));
  const std::u16string source = bench::LibraryPath(bench::ScratchFile(
      "command-" + size + ".bmp", [&]() { return bench::Encode24(bench::PictureFor(state)); }));
  const std::u16string destination =
      bench::LibraryPath(bench::ScratchPath(outputName + "-" + size + ".bmp"));
  for (auto _ : state) {
    const int32_t status = fn(source.c_str(), &param, destination.c_str());
    if (status != LOGOIMG_SUCCESS) {
      state.SkipWithError(("status " + std::to_string(status)).c_str());
      break;
    }
  }
  bench::CountMegapixels(state);
}

// The logo conversion at the source's own size (no resampling), one or two print colours.
void BM_LogoCommand(benchmark::State& state, int32_t halftone, int32_t colorCount) {
  LogoImgParam param{};
  param.width = bench::Width(state);
  param.height = bench::Height(state);
  param.colorCount = colorCount;
  param.colors = kPrintColors;
  param.halftone = halftone;
  param.brightness = 3;
  RunExport(state, QORLogoImgProc, param, "logo");
}
BENCHMARK_CAPTURE(BM_LogoCommand, grey_1bit, LOGOIMG_HALFTONE_GREY, 1)
    ->Apply(bench::CommandSizes);
BENCHMARK_CAPTURE(BM_LogoCommand, dither_1bit, LOGOIMG_HALFTONE_ORDERED_DITHER, 1)
    ->Apply(bench::CommandSizes);
BENCHMARK_CAPTURE(BM_LogoCommand, diffusion_1bit, LOGOIMG_HALFTONE_ERROR_DIFFUSION, 1)
    ->Apply(bench::CommandSizes);
BENCHMARK_CAPTURE(BM_LogoCommand, dither_8bit, LOGOIMG_HALFTONE_ORDERED_DITHER, 2)
    ->Apply(bench::CommandSizes);

// The same conversion with the source's bytes in memory and the output kept there, as hosts
// that hold bytes (the Python module) run it: no file is read or written.
void BM_LogoKeptOutput(benchmark::State& state, int32_t halftone) {
  LogoImgParam param{};
  param.width = bench::Width(state);
  param.height = bench::Height(state);
  param.colorCount = 1;
  param.colors = kPrintColors;
  param.halftone = halftone;
  param.brightness = 3;
  const auto source = bench::Encode24(bench::PictureFor(state));
  for (auto _ : state) {
    dedovezir::CommandOutput output;
    const dedovezir::Status status = dedovezir::RunOnBytesKeepingOutput(
        dedovezir::Command::Logo, std::span(source.data(), source.size()), &param, output);
    if (status != dedovezir::Status::Success) {
      state.SkipWithError(("status " + std::to_string(static_cast<int32_t>(status))).c_str());
      break;
    }
    benchmark::DoNotOptimize(output.block.data());
  }
  bench::CountMegapixels(state);
}
BENCHMARK_CAPTURE(BM_LogoKeptOutput, dither_1bit, LOGOIMG_HALFTONE_ORDERED_DITHER)
    ->Apply(bench::CommandSizes);
BENCHMARK_CAPTURE(BM_LogoKeptOutput, diffusion_1bit, LOGOIMG_HALFTONE_ERROR_DIFFUSION)
    ->Apply(bench::CommandSizes);

void BM_ResizeCommand(benchmark::State& state) {
  LogoImgParam param{};
  param.width = bench::Width(state);
  param.height = bench::Height(state);
  RunExport(state, QORLogoImgReSize, param, "resize");
}
BENCHMARK(BM_ResizeCommand)->Apply(bench::CommandSizes);

void BM_BrightnessCommand(benchmark::State& state) {
  LogoImgParam param{};
  param.brightness = 2;
  RunExport(state, QORLogoImgBrightness, param, "brightness");
}
BENCHMARK(BM_BrightnessCommand)->Apply(bench::CommandSizes);

// Keyed on the red of the picture's disc; almost every pixel misses, as in a real extraction.
void BM_ExtractCommand(benchmark::State& state, uint32_t pixelFormat) {
  static const uint32_t kKeys[2] = {0x2837D7u, 0x16101Bu};
  LogoImgParam param{};
  param.width = bench::Width(state);
  param.height = bench::Height(state);
  param.colorCount = 2;
  param.colors = kKeys;
  param.pixelFormat = pixelFormat;
  RunExport(state, QORLogoImgExtractPix, param, "extract");
}
BENCHMARK_CAPTURE(BM_ExtractCommand, one_bit, LOGOIMG_PIXEL_FORMAT_1BIT)
    ->Apply(bench::CommandSizes);
BENCHMARK_CAPTURE(BM_ExtractCommand, eight_bit, LOGOIMG_PIXEL_FORMAT_8BIT)
    ->Apply(bench::CommandSizes);

}  // namespace
