// 16- and 32-bit pixels through their colour masks: shifts, the 16-bit scaling, the 32-bit low
// byte, masks without bits, and the compressions refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bitmap/decoder_harness.h"

namespace dedovezir::test {
namespace {

// With compression 0 the file stores no masks and the decoders fall back on fixed ones: five bits
// each for red, green and blue at 16 bits, one byte each at 32. With 3 the masks come from the
// file.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;

// Kept in the order in which the file stores them, red first, unlike the Rgb values in the tables,
// which run blue, green, red.
struct Masks {
  uint32_t red, green, blue;
};

Bytes MaskBytes(const Masks& m) {
  Bytes out;
  // Each mask is written low byte first: 0xF800 becomes 00 F8 00 00.
  for (uint32_t v : {m.red, m.green, m.blue}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  return out;
}

// A one-pixel file of the given depth holding `pixel`.
Bytes OnePixelFile(uint16_t bits, uint32_t compression, const std::optional<Masks>& masks,
                   uint32_t pixel) {
  BmpHeader h;
  h.bitCount = bits;
  h.compression = compression;
  Bytes row(4, 0);  // stride 4 for one pixel of either depth
  // At 16 bits just two bytes are written, which drops the upper half of the pixel value and
  // leaves the row's padding zero.
  for (int i = 0; i < bits / 8; ++i) row[i] = static_cast<uint8_t>(pixel >> (8 * i));
  // Stored masks go between the header and the row, which puts them at byte 54, where the decoders
  // read them.
  return MakeBmp(h, masks ? MaskBytes(*masks) : Bytes{}, row);
}

struct MaskCase {
  std::string name;
  uint32_t compression;
  std::optional<Masks> masks;
  uint32_t pixel;
  Rgb expected;
};

// Two classes over the same parameter type keep the tables apart, so that a 16-bit case does not
// reach the 32-bit decoder, which turns fields into bytes differently.
class Masks16Test : public ::testing::TestWithParam<MaskCase> {};
class Masks32Test : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masks16Test, DecodesPixel) {
  const MaskCase& c = GetParam();
  const DecodeRun run =
      RunDecoder(DecodeMasks16, OnePixelFile(16, c.compression, c.masks, c.pixel));
  // Success is checked apart from the pixel, since an expected black is also what an untouched
  // image holds.
  EXPECT_TRUE(run.filled);
  EXPECT_EQ(run.At(0, 0), c.expected);
}

TEST_P(Masks32Test, DecodesPixel) {
  const MaskCase& c = GetParam();
  const DecodeRun run =
      RunDecoder(DecodeMasks32, OnePixelFile(32, c.compression, c.masks, c.pixel));
  EXPECT_TRUE(run.filled);
  EXPECT_EQ(run.At(0, 0), c.expected);
}

// Green has six bits, so its field is scaled by 63 where red and blue are scaled by 31.
constexpr Masks k565{0xF800, 0x07E0, 0x001F};

// Expected values: field x 255 / maximum, remainder dropped.
INSTANTIATE_TEST_SUITE_P(
    Pixels, Masks16Test,
    ::testing::Values(
        MaskCase{"DefaultWhite", kRgb, std::nullopt, 0x7FFF, {255, 255, 255}},
        MaskCase{"DefaultBlueField16", kRgb, std::nullopt, 0x0010, {131, 0, 0}},  // 4080/31
        MaskCase{"DefaultTopBitOutsideEveryMask", kRgb, std::nullopt, 0x8000, {0, 0, 0}},
        MaskCase{"DefaultRedOnly", kRgb, std::nullopt, 0x7C00, {0, 0, 255}},
        MaskCase{"DefaultGreenField1", kRgb, std::nullopt, 0x0020, {0, 8, 0}},  // 255/31
        MaskCase{"Stored565GreenField32", kBitFields, k565, 32u << 5, {0, 129, 0}},  // 8160/63
        MaskCase{"Stored565BlueField31", kBitFields, k565, 0x001F, {255, 0, 0}},
        MaskCase{"Stored565RedField16", kBitFields, k565, 16u << 11, {0, 0, 131}},
        MaskCase{"Stored565White", kBitFields, k565, 0xFFFF, {255, 255, 255}},
        // Masks given in the default positions through BI_BITFIELDS decode as the defaults.
        MaskCase{"StoredDefaults", kBitFields, Masks{0x7C00, 0x03E0, 0x001F}, 0x0010, {131, 0, 0}},
        MaskCase{"StoredMaskWithoutBitsIsZero", kBitFields, Masks{0xF800, 0, 0x001F}, 0xFFFF,
                 {255, 0, 255}},
        // Only the low 16 bits of a mask count.
        MaskCase{"StoredMaskAboveBit15IsZero", kBitFields, Masks{0xFFFF0000u, 0x07E0, 0x001F},
                 0xFFFF, {255, 255, 0}},
        // A 10-bit field keeps its low 8 bits before scaling by 1023: 255 x 255 / 1023 = 63.
        MaskCase{"WideFieldLowByteOfAllOnes", kBitFields, Masks{0, 0, 0x03FF}, 0x03FF, {63, 0, 0}},
        MaskCase{"WideFieldLowByteZero", kBitFields, Masks{0, 0, 0x03FF}, 0x0100, {0, 0, 0}},
        MaskCase{"WideFieldLowByte128", kBitFields, Masks{0, 0, 0x03FF}, 0x0080, {31, 0, 0}},
        MaskCase{"TopBitMask", kBitFields, Masks{0x8000, 0, 0}, 0x8000, {0, 0, 255}}),
    [](const ::testing::TestParamInfo<MaskCase>& param) { return param.param.name; });

// At 32 bits the field is shifted down and its low byte copied. A ten-bit 0x1AB gives 0xAB and 256
// gives 0. A mask of the top bit alone gives 1, where the 16-bit decoder scales its single bit to
// 255.
INSTANTIATE_TEST_SUITE_P(
    Pixels, Masks32Test,
    ::testing::Values(
        // Stored as the bytes 10, 20, 30, 40.
        MaskCase{"DefaultBytesInOrder", kRgb, std::nullopt, 0x281E140A, {10, 20, 30}},
        MaskCase{"DefaultTopByteIgnored", kRgb, std::nullopt, 0xFF000000u, {0, 0, 0}},
        MaskCase{"StoredTenBitRed1023", kBitFields, Masks{0x3FF00000, 0xFF00, 0xFF},
                 1023u << 20, {0, 0, 255}},
        MaskCase{"StoredTenBitRed256", kBitFields, Masks{0x3FF00000, 0xFF00, 0xFF}, 256u << 20,
                 {0, 0, 0}},
        MaskCase{"StoredTenBitRedKeepsLowByte", kBitFields, Masks{0x3FF00000, 0xFF00, 0xFF},
                 0x1ABu << 20, {0, 0, 0xAB}},
        MaskCase{"StoredMaskWithoutBitsIsZero", kBitFields, Masks{0, 0xFF00, 0xFF}, 0xFFFFFFFFu,
                 {255, 255, 0}},
        MaskCase{"StoredTopBitMask", kBitFields, Masks{0x80000000u, 0, 0}, 0x80000000u, {0, 0, 1}},
        MaskCase{"StoredWholeWordMask", kBitFields, Masks{0xFFFFFFFFu, 0, 0}, 0x12345678,
                 {0, 0, 0x78}},
        // A 5-bit field is copied, not scaled.
        MaskCase{"StoredNarrowFieldUnscaled", kBitFields, Masks{0x7C00, 0x03E0, 0x001F}, 0x7FFF,
                 {31, 31, 31}}),
    [](const ::testing::TestParamInfo<MaskCase>& param) { return param.param.name; });

// Compressions without masks: refused with nothing written.
struct RefusalCase {
  uint16_t bits;
  uint32_t compression;
};

class MasksRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MasksRefusalTest, RefusesAndWritesNothing) {
  const RefusalCase& c = GetParam();
  // Masks and pixel are all ones, so a decoder that went ahead would leave non-zero bytes. That is
  // what makes AllZero proof that nothing was written.
  const DecodeRun run = RunDecoder(c.bits == 16 ? DecodeMasks16 : DecodeMasks32,
                                   OnePixelFile(c.bits, c.compression, Masks{~0u, ~0u, ~0u},
                                                0xFFFFFFFFu));
  EXPECT_FALSE(run.filled);
  EXPECT_TRUE(run.AllZero());
}

INSTANTIATE_TEST_SUITE_P(Compressions, MasksRefusalTest,
                         ::testing::Values(RefusalCase{16, 1}, RefusalCase{16, 2},
                                           RefusalCase{16, 4}, RefusalCase{32, 1},
                                           RefusalCase{32, 2}, RefusalCase{32, 4}),
                         [](const ::testing::TestParamInfo<RefusalCase>& param) {
                           // Depth and compression together name a case, which keeps the names
                           // unique, as the test framework requires.
                           return DepthAndCompressionName(param.param.bits,
                                                          param.param.compression);
                         });

// The masks are read at file bytes 54, 58 and 62 whatever the header size: behind a 108-byte
// header they lie inside it.
TEST(MasksPlace, StoredMasksInsideLargerHeader) {
  BmpHeader h;
  h.bitCount = 16;
  h.compression = kBitFields;
  h.infoSize = 108;
  Bytes file = MakeBmp(h, {}, {0x1F, 0x00, 0x00, 0x00});
  const Bytes masks = MaskBytes(k565);
  // Copied in after the file is built, since masks handed to MakeBmp would land behind the header.
  // The header reaches from byte 14 to byte 121, so overwriting bytes 54 to 65 leaves the pixel in
  // place at 122.
  std::copy(masks.begin(), masks.end(), file.begin() + 54);
  const DecodeRun run = RunDecoder(DecodeMasks16, file);
  EXPECT_TRUE(run.filled);
  // The pixel 0x001F fills the blue field: 31 x 255 / 31 = 255.
  EXPECT_EQ(run.At(0, 0), (Rgb{255, 0, 0}));
}

// Three masks take bytes 54 to 65, so the file would need 66 bytes and this one has 65. The
// decoder has to notice this before it writes a pixel.
TEST(MasksPlace, StoredMasksPastTheFileAreRefused) {
  BmpHeader h;
  h.bitCount = 32;
  h.compression = kBitFields;
  Bytes file = MakeBmp(h, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});  // one byte short
  const DecodeRun run = RunDecoder(DecodeMasks32, file);
  EXPECT_FALSE(run.filled);
  EXPECT_TRUE(run.AllZero());
}

}  // namespace
}  // namespace dedovezir::test
