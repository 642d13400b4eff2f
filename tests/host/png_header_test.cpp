// PNG headers that claim more than a bitmap or the decoder holds: weighed by the pixel guard
// like every other header (FormatError before anything is decoded), and with the limit raised,
// refused in words by what they exceed, never by the decoder's arithmetic.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "host/source_formats.h"
#include "support/api_call.h"
#include "support/png_builder.h"

namespace dedovezir::test {
namespace {

bool HavePng() {
  for (const host::SourceFormat& format : host::SourceFormats()) {
    if (std::string(format.name) == "PNG") return true;
  }
  return false;
}

// An intact header of the given size and pixel layout, and a few bytes of image data.
Bytes PngHeader(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBe32(ihdr, width);
  PutBe32(ihdr, height);
  ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
  AppendChunk(png, "IHDR", ihdr);
  AppendChunk(png, "IDAT", ZlibStored(Bytes(16, 0)));
  AppendChunk(png, "IEND", {});
  return png;
}

struct OversizedCase {
  std::string name;
  uint32_t width;
  uint32_t height;
  uint8_t depth;
  uint8_t colorType;
  // Beyond the limit: what the conversion says of it.
  Status status;
  std::string words;
};

class OversizedPngTest : public ::testing::TestWithParam<OversizedCase> {};

TEST_P(OversizedPngTest, IsRefusedForItsSize) {
  if (!HavePng()) GTEST_SKIP() << "no PNG reader in this build";
  const OversizedCase& c = GetParam();
  const Bytes file = PngHeader(c.width, c.height, c.depth, c.colorType);
  const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
  const BlockBalance balance;
  host::SourceRules rules;
  rules.name = "big.png";
  {
    const host::Result<host::Source> guarded =
        host::OpenSource(std::span<const uint8_t>(file), rules);
    ASSERT_FALSE(guarded);
    EXPECT_EQ(guarded.failure().status, Status::FormatError);
    EXPECT_EQ(guarded.failure().message, "the source 'big.png' is " + size +
                                             " pixels, more than the limit of 100000000");
  }
  rules.maxPixels = std::numeric_limits<int64_t>::max();
  {
    const host::Result<host::Source> converted =
        host::OpenSource(std::span<const uint8_t>(file), rules);
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.failure().status, c.status);
    EXPECT_EQ(converted.failure().message, "the source 'big.png' (" + size + ") " + c.words);
  }
  EXPECT_TRUE(balance.Balanced());
}

constexpr uint8_t kGrey = 0;
constexpr uint8_t kRgb = 2;
constexpr uint8_t kRgba = 6;
const std::string kRowsTooLong = "has rows longer than the PNG decoder takes";
const std::string kTooLarge = "is too large for a bitmap";

// The decoder takes rows of less than 4 GiB; a bitmap, files of less than 4 GiB.
INSTANTIATE_TEST_SUITE_P(
    Headers, OversizedPngTest,
    ::testing::Values(
        OversizedCase{"Rgba16RowOf4GiB", 536870912, 1, 16, kRgba, Status::FormatError,
                      kRowsTooLong},
        OversizedCase{"Rgba16RowsOf4GiB", 536870912, 2, 16, kRgba, Status::FormatError,
                      kRowsTooLong},
        OversizedCase{"Rgb16WidestRow", 2147483647, 1, 16, kRgb, Status::MemoryError, kTooLarge},
        OversizedCase{"Grey8WidestRow", 2147483647, 1, 8, kGrey, Status::MemoryError, kTooLarge},
        OversizedCase{"Grey8Tallest", 1, 2147483647, 8, kGrey, Status::MemoryError, kTooLarge}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace dedovezir::test
