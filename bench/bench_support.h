// What the stage and command benchmarks share: the picture sizes, pictures made once per
// size, a scratch directory for files, and the megapixel rate.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

#include "api/logo_api.h"
#include "bench_images.h"

namespace bench {

// A small and a medium logo, a square megapixel picture and a large scan.
inline void PictureSizes(benchmark::internal::Benchmark* b) {
  b->Args({384, 240})->Args({576, 360})->Args({1024, 1024})->Args({3400, 3400});
  b->Unit(benchmark::kMillisecond);
}

// The commands write files. Their rate is per CPU second like every other: a replaced file
// can make the writer wait tens of milliseconds for the disk, which would drown the library's
// own time (the wall clock is still shown beside it).
inline void CommandSizes(benchmark::internal::Benchmark* b) { PictureSizes(b); }

// The photo-like picture of the benchmark's size (arguments 0 and 1), made once.
const Picture& PictureFor(const benchmark::State& state);

// The stored pixel area after the 54 header bytes, as the stages take it.
inline int32_t Width(const benchmark::State& state) { return static_cast<int32_t>(state.range(0)); }
inline int32_t Height(const benchmark::State& state) { return static_cast<int32_t>(state.range(1)); }

// A path in a directory that lives as long as the process; removed at exit.
std::string ScratchPath(const std::string& name);

// The file `name` in the scratch directory, written from make() the first time it is asked for.
std::string ScratchFile(const std::string& name, const std::function<Bytes()>& make);

std::u16string LibraryPath(const std::string& path);

// Megapixels per second of the pictures processed, shown as "MP=.../s".
inline void CountMegapixels(benchmark::State& state) {
  const double pixels = static_cast<double>(state.range(0)) * static_cast<double>(state.range(1));
  state.counters["MP"] = benchmark::Counter(
      pixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace bench
