// How many colours each command reads from a record: the counts, and every export run with a
// colour array of exactly that many entries (a read beyond it is caught by the sanitizers'
// builds).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/jobs.h"
#include "host/record_colors.h"
#include "support/bmp_builder.h"

namespace dedovezir::test {
namespace {

struct ReadCase {
  std::string name;
  Command command;
  int32_t colorCount;
  uint32_t pixelFormat;
  int32_t read;
};

class ColorsReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ColorsReadTest, TheExportReadsNoMore) {
  const ReadCase& c = GetParam();
  LogoImgParam param{};
  param.width = 4;
  param.height = 3;
  param.colorCount = c.colorCount;
  param.halftone = LOGOIMG_HALFTONE_ORDERED_DITHER;
  param.brightness = 3;
  param.pixelFormat = c.pixelFormat;
  EXPECT_EQ(host::ColorsRead(c.command, param), c.read);

  // An array of exactly the entries read, on the heap of its own.
  const std::unique_ptr<uint32_t[]> colors(new uint32_t[static_cast<size_t>(c.read)]);
  for (int32_t i = 0; i < c.read; ++i) colors[static_cast<size_t>(i)] = 0x0000FFu * i;
  param.colors = colors.get();
  const Bytes source = Make24(5, 4, [](int32_t x, int32_t y) {
    return Rgb{static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), 0};
  });
  const host::Result<host::Output> output =
      host::RunExport(c.command, std::span<const uint8_t>(source), &param);
  (void)output.status();
}

INSTANTIATE_TEST_SUITE_P(
    Records, ColorsReadTest,
    ::testing::Values(ReadCase{"LogoOneColour", Command::Logo, 1, 0, 1},
                      ReadCase{"LogoTwoColours", Command::Logo, 2, 0, 2},
                      ReadCase{"LogoCountAboveTwo", Command::Logo, 9, 0, 2},
                      ReadCase{"LogoNoCount", Command::Logo, 0, 0, 0},
                      ReadCase{"LogoNegativeCount", Command::Logo, -1, 0, 0},
                      ReadCase{"ExtractOneBit", Command::Extract, 2, 2, 1},
                      ReadCase{"ExtractEightBitsOneKey", Command::Extract, 1, 256, 1},
                      ReadCase{"ExtractEightBitsTwoKeys", Command::Extract, 2, 256, 2},
                      ReadCase{"ExtractEightBitsOtherIndex", Command::Extract, 200, 256, 2},
                      ReadCase{"ExtractOtherFormat", Command::Extract, 2, 8, 0},
                      ReadCase{"ExtractNoCount", Command::Extract, 0, 256, 0},
                      ReadCase{"Resize", Command::Resize, 2, 256, 0},
                      ReadCase{"Brightness", Command::Brightness, 2, 256, 0}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace dedovezir::test
