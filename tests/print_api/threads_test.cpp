// The calls keep no state: many threads at once, each on its own picture and options, get
// the bytes one thread alone gets.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "made.h"
#include "support/sample_sources.h"

namespace dedovezir::test {
namespace {

// Job `i`: a logo stream of picture i % 3 with method i % 4 in a format i % 2 chooses.
Made Job(int i) {
  const Bytes source = SampleSource24(40 + i % 3, 25, static_cast<uint8_t>(i % 3));
  DedovezirLogoOptions options = LogoOptions();
  options.width = 36;
  constexpr int32_t kMethods[] = {DEDOVEZIR_HALFTONE_DIFFUSION, DEDOVEZIR_HALFTONE_BAYER,
                                  DEDOVEZIR_HALFTONE_JARVIS, DEDOVEZIR_HALFTONE_DBS};
  options.halftone = kMethods[i % 4];
  const DedovezirPrinterOptions printer = PrinterOptions(i % 2 ? "zpl" : "escpos-raster");
  return Take([&](DedovezirOutput* out) {
    return dedovezir_logo_stream(source.data(), source.size(), &options, &printer, out);
  });
}

TEST(PrintApiThreads, ConcurrentCallsGiveTheBytesOfOneThread) {
  constexpr int kJobs = 12;
  std::vector<Made> alone;
  for (int i = 0; i < kJobs; ++i) alone.push_back(Job(i));
  std::vector<Made> together(kJobs * 2);
  std::vector<std::thread> threads;
  for (int i = 0; i < kJobs * 2; ++i) {
    threads.emplace_back([&together, i] { together[static_cast<size_t>(i)] = Job(i % kJobs); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kJobs * 2; ++i) {
    ASSERT_EQ(alone[i % kJobs].status, DEDOVEZIR_OK) << alone[i % kJobs].message;
    EXPECT_EQ(together[static_cast<size_t>(i)].status, DEDOVEZIR_OK);
    EXPECT_EQ(together[static_cast<size_t>(i)].bytes, alone[i % kJobs].bytes) << "job " << i;
  }
}

}  // namespace
}  // namespace dedovezir::test
