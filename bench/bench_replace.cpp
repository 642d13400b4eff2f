// What the durable replacement of a destination costs per call: ReplaceFile (write, flush,
// rename, flush the directory) against the same steps without either flush, for the files the
// commands write at 576 x 360 and 3400 x 3400: the 1-bit logo and the 24-bit resize output.
// Wall clock, as the flush waits for the disk rather than the processor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/file_io.h"

namespace {

enum class Output { Logo1Bit, Rgb24 };

size_t OutputBytes(int64_t width, int64_t height, Output output) {
  const auto w = static_cast<size_t>(width);
  const auto h = static_cast<size_t>(height);
  if (output == Output::Logo1Bit) return 62 + (((w + 7) / 8 + 3) & ~size_t{3}) * h;
  return 54 + ((3 * w + 3) & ~size_t{3}) * h;
}

// The replacement as it was before the flushes: a temporary file beside the destination,
// written, closed and renamed over it.
bool ReplaceUnflushed(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = path + ".unflushed.tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (done != bytes.size() || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

void BM_Replace(benchmark::State& state, Output output, bool flushed) {
  const std::vector<uint8_t> bytes(OutputBytes(state.range(0), state.range(1), output), 0x5A);
  const std::string name = std::string(flushed ? "flushed" : "unflushed") + "-" +
                           std::to_string(bytes.size()) + ".bmp";
  const std::string path = bench::ScratchPath(name);
  const std::u16string libraryPath = bench::LibraryPath(path);
  for (auto _ : state) {
    const bool replaced =
        flushed ? dedovezir::platform::ReplaceFile(libraryPath.c_str(), bytes.data(),
                                                   static_cast<uint32_t>(bytes.size()))
                : ReplaceUnflushed(path, bytes);
    if (!replaced) {
      state.SkipWithError("the replacement failed");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void ReplaceSizes(benchmark::internal::Benchmark* b) {
  b->Args({576, 360})->Args({3400, 3400})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_Replace, logo_1bit_unflushed, Output::Logo1Bit, false)->Apply(ReplaceSizes);
BENCHMARK_CAPTURE(BM_Replace, logo_1bit_flushed, Output::Logo1Bit, true)->Apply(ReplaceSizes);
BENCHMARK_CAPTURE(BM_Replace, rgb24_unflushed, Output::Rgb24, false)->Apply(ReplaceSizes);
BENCHMARK_CAPTURE(BM_Replace, rgb24_flushed, Output::Rgb24, true)->Apply(ReplaceSizes);

}  // namespace
