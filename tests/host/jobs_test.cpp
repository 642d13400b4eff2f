// The jobs in memory: the same bytes as the exports, printer streams from a source read
// once, and every failure a status with words that leaves no block behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/jobs.h"
#include "host/source_formats.h"
#include "host/vocabulary.h"
#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/fault_walk.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir::test {
namespace {

Bytes Sample() {
  return Make24(60, 40, [](int32_t x, int32_t y) { return SamplePixel(x, y, 60, 3); });
}

host::Source Opened(const Bytes& bytes) {
  host::Result<host::Source> source = host::OpenSource(std::span<const uint8_t>(bytes), {});
  EXPECT_TRUE(source) << source.failure().message;
  return std::move(*source);
}

Bytes BytesOf(const host::Output& output) {
  return Bytes(output.bytes().begin(), output.bytes().end());
}

// Black and red, as on two-colour paper.
constexpr uint32_t kBlackAndRed[2] = {0x000000, 0x0000FF};

LogoImgParam TwoColourLogo() {
  LogoImgParam param{};
  param.width = 48;
  param.height = 30;
  param.colorCount = 2;
  param.colors = kBlackAndRed;
  param.halftone = LOGOIMG_HALFTONE_ERROR_DIFFUSION;
  param.brightness = 3;
  return param;
}

TEST(HostJobs, TheCommandsGiveTheExportsBytes) {
  TempDir dir;
  WriteFileBytes(dir.File("in.bmp"), Sample());
  const LogoImgParam param = TwoColourLogo();
  ASSERT_EQ(Call(QORLogoImgProc, dir.File("in.bmp"), param, dir.File("out.bmp")), 0);
  const host::Result<host::Output> made = host::RunJob(Command::Logo, Opened(Sample()), param);
  ASSERT_TRUE(made);
  EXPECT_EQ(BytesOf(*made), ReadFileBytes(dir.File("out.bmp")));
}

TEST(HostJobs, AnyPictureAndItsLogoBitmapGiveTheSameStream) {
  const LogoImgParam param = TwoColourLogo();
  const host::Result<host::Output> logo = host::RunJob(Command::Logo, Opened(Sample()), param);
  ASSERT_TRUE(logo);
  const host::Result<printer::EncodeOptions> options =
      host::PrinterOptions("escpos-graphics", std::nullopt);
  ASSERT_TRUE(options);
  const host::Result<host::Output> fromLogo = host::PrintLogo(logo->bytes(), *options);
  // The 8-bit logo bitmap read as any picture, red its second colour.
  const host::Result<host::Output> fromPicture =
      host::PrintBitmap(Opened(BytesOf(*logo)), *options, kBlackAndRed[1]);
  ASSERT_TRUE(fromLogo);
  ASSERT_TRUE(fromPicture);
  EXPECT_EQ(BytesOf(*fromLogo), BytesOf(*fromPicture));
}

TEST(HostJobs, APictureTooWideForTheFormatIsTheCallersChoice) {
  const host::Result<printer::EncodeOptions> options = host::PrinterOptions("escpos-nv", "L1");
  ASSERT_TRUE(options);
  const Bytes wide = Make24(2048, 1, [](int32_t, int32_t) { return Rgb{0, 0, 0}; });
  const host::Result<host::Output> stream = host::PrintBitmap(Opened(wide), *options, {});
  ASSERT_FALSE(stream);
  EXPECT_EQ(stream.failure().status, Status::ParamError);
  EXPECT_TRUE(stream.failure().byOption);
  EXPECT_EQ(stream.failure().message,
            "escpos-nv takes at most 2047 dots across, the picture has 2048: make it narrower");
}

// Every allocation and lock on the way fails once in turn: each such run is a memory failure
// with words, and no block outlives it.
TEST(HostJobs, EveryFailedBlockIsAMemoryFailureAndLeavesNothing) {
  const Bytes sample = Sample();
  const host::Result<printer::EncodeOptions> options =
      host::PrinterOptions("escpos-graphics", std::nullopt);
  ASSERT_TRUE(options);
  WalkEveryFailedBlock([&] {
    host::Result<host::Source> source = host::OpenSource(std::span<const uint8_t>(sample), {});
    if (!source) {
      EXPECT_EQ(source.failure().status, Status::MemoryError);
      return true;
    }
    host::Result<host::Output> logo =
        host::RunJob(Command::Logo, std::move(*source), TwoColourLogo());
    if (!logo) {
      EXPECT_EQ(logo.failure().status, Status::MemoryError);
      EXPECT_FALSE(logo.failure().message.empty());
      return true;
    }
    host::Result<host::Output> stream = host::PrintLogo(logo->bytes(), *options);
    if (!stream) {
      EXPECT_EQ(stream.failure().status, Status::MemoryError);
    }
    return !stream;
  });
}

}  // namespace
}  // namespace dedovezir::test
