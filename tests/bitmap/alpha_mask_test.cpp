// The alpha mask of a bitmap's header and each pixel's alpha: which files have one, how a
// field scales to 0..255, and hostile headers and offsets, read without fault.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bitmap/alpha_bitmap.h"
#include "bitmap/alpha_mask.h"

namespace dedovezir::test {
namespace {

std::span<const uint8_t> SpanOf(const Bytes& bytes) { return {bytes.data(), bytes.size()}; }

// Shift and maximum follow from the mask: 0xF000 has its lowest bit at 12, and 0xF000 >> 12 leaves
// a largest field of 15. They stay unread when no mask is expected.
struct FindCase {
  std::string name;
  AlphaLayout layout;
  size_t keep;  // bytes of the file kept; 0 keeps all
  std::optional<uint32_t> mask;  // the mask found, or none
  uint32_t shift = 0;
  uint32_t maximum = 0;
};

class FindAlphaMaskTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindAlphaMaskTest, FindsTheMaskOfTheHeader) {
  const FindCase& c = GetParam();
  Bytes file = MakeAlphaBmp(c.layout, 3, 2, [](int32_t, int32_t) { return 0x80FFFFFFu; });
  // Cutting after the file is built leaves the header's claims intact. Keeping 68 bytes splits the
  // alpha mask, which lies at bytes 66 to 69, and keeping 40 ends inside the information header.
  if (c.keep != 0) file.resize(c.keep);
  const std::optional<AlphaMask> found = FindAlphaMask(SpanOf(file));
  // Presence is asserted first, so that c.mask holds a value when it is read below.
  ASSERT_EQ(found.has_value(), c.mask.has_value());
  if (!found) return;
  EXPECT_EQ(found->mask, *c.mask);
  EXPECT_EQ(found->shift, c.shift);
  EXPECT_EQ(found->maximum, c.maximum);
  EXPECT_EQ(found->width, 3);
  EXPECT_EQ(found->height, 2);
  EXPECT_EQ(found->bitsPerPixel, c.layout.bits);
  EXPECT_EQ(found->pixelOffset, 14 + c.layout.infoSize);
}

AlphaLayout Layout(uint16_t bits, uint32_t compression, uint32_t infoSize, uint32_t alphaMask) {
  AlphaLayout layout;
  layout.bits = bits;
  layout.compression = compression;
  layout.infoSize = infoSize;
  // The default colour masks need 24 bits. At 16 bits they give way to three four-bit fields,
  // which leaves bits 12 to 15 free for alpha.
  if (bits == 16) {
    layout.masks[0] = 0x0F00;
    layout.masks[1] = 0x00F0;
    layout.masks[2] = 0x000F;
  }
  layout.masks[3] = alphaMask;
  return layout;
}

// The 124-byte headers with compression 0 or 6 still carry the alpha mask at bytes 66 to 69, so it
// is not a missing value that rules it out. At 16 bits the mask is first cut to the pixel's width:
// 0x0001F000 becomes 0xF000, and 0xFFFF0000 becomes zero, which counts as none.
INSTANTIATE_TEST_SUITE_P(
    Headers, FindAlphaMaskTest,
    ::testing::Values(
        FindCase{"Bits32Header56", Layout(32, 3, 56, 0xFF000000), 0, 0xFF000000, 24, 255},
        FindCase{"Bits32Header108", Layout(32, 3, 108, 0xFF000000), 0, 0xFF000000, 24, 255},
        FindCase{"Bits32Header124", Layout(32, 3, 124, 0xFF000000), 0, 0xFF000000, 24, 255},
        FindCase{"Bits16FourBits", Layout(16, 3, 56, 0xF000), 0, 0xF000, 12, 15},
        FindCase{"Bits16OneBit", Layout(16, 3, 124, 0x8000), 0, 0x8000, 15, 1},
        FindCase{"Bits16MaskAboveThePixel", Layout(16, 3, 56, 0xFFFF0000), 0, std::nullopt},
        FindCase{"Bits16MaskPartlyAbove", Layout(16, 3, 56, 0x0001F000), 0, 0xF000, 12, 15},
        FindCase{"ZeroMask", Layout(32, 3, 124, 0), 0, std::nullopt},
        FindCase{"OverlapsRed", Layout(32, 3, 56, 0x00FF0000), 0, 0x00FF0000, 16, 255},
        FindCase{"EveryBit", Layout(32, 3, 56, 0xFFFFFFFF), 0, 0xFFFFFFFF, 0, 0xFFFFFFFF},
        FindCase{"Header40HasNone", Layout(32, 3, 40, 0xFF000000), 0, std::nullopt},
        FindCase{"Header52HasNone", Layout(32, 3, 52, 0xFF000000), 0, std::nullopt},
        FindCase{"UncompressedHasNone", Layout(32, 0, 124, 0xFF000000), 0, std::nullopt},
        FindCase{"AlphaBitFieldsHasNone", Layout(32, 6, 124, 0xFF000000), 0, std::nullopt},
        FindCase{"Bits24HasNone", Layout(24, 0, 124, 0xFF000000), 0, std::nullopt},
        FindCase{"MaskBeyondTheFile", Layout(32, 3, 124, 0xFF000000), 68, std::nullopt},
        FindCase{"HeadersCut", Layout(32, 3, 124, 0xFF000000), 40, std::nullopt}),
    [](const auto& param) { return param.param.name; });

TEST(FindAlphaMask, RefusesTheSizesTheLoaderRefuses) {
  for (const int32_t height : {0, INT32_MIN}) {
    Bytes file = MakeAlphaBmp({}, 1, 1, [](int32_t, int32_t) { return 0u; });
    // The height lies at bytes 22 to 25, low byte first. INT32_MIN is tried because negating it,
    // as for a top-down picture, would overflow.
    for (int i = 0; i < 4; ++i) file[22 + i] = static_cast<uint8_t>(uint32_t(height) >> (8 * i));
    EXPECT_FALSE(FindAlphaMask(SpanOf(file))) << height;
  }
  Bytes file = MakeAlphaBmp({}, 1, 1, [](int32_t, int32_t) { return 0u; });
  // Byte 21 is the top byte of the width, so 0x80 sets the sign bit and the stored 1 reads as
  // 0x80000001.
  file[21] = 0x80;  // width negative
  EXPECT_FALSE(FindAlphaMask(SpanOf(file)));
}

struct AlphaCase {
  std::string name;
  AlphaLayout layout;
  uint32_t value;
  uint8_t alpha;
};

class AlphaAtTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaAtTest, ScalesTheField) {
  const AlphaCase& c = GetParam();
  const Bytes file = MakeAlphaBmp(c.layout, 2, 2, [&](int32_t, int32_t) { return c.value; });
  const std::optional<AlphaMask> alpha = FindAlphaMask(SpanOf(file));
  ASSERT_TRUE(alpha);
  for (uint32_t row = 0; row < 2; ++row) {
    for (uint32_t x = 0; x < 2; ++x) EXPECT_EQ(AlphaAt(SpanOf(file), *alpha, x, row), c.alpha);
  }
}

// The field is multiplied by 255 and divided by its maximum, remainder dropped: 0x8FFF under
// 0xF000 gives 8, and 8 x 255 / 15 = 136. A mask with holes keeps them in both numbers: 0xF00 x
// 255 / 0xF0F = 254. With all 32 bits in the mask the product outgrows 32 bits, so the result of
// 127 depends on wider arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Fields, AlphaAtTest,
    ::testing::Values(AlphaCase{"Bits32Opaque", Layout(32, 3, 56, 0xFF000000), 0xFF123456, 255},
                      AlphaCase{"Bits32Clear", Layout(32, 3, 56, 0xFF000000), 0x00FFFFFF, 0},
                      AlphaCase{"Bits32Half", Layout(32, 3, 124, 0xFF000000), 0x80000000, 128},
                      AlphaCase{"Bits32LowByte", Layout(32, 3, 56, 0x000000FF), 0x40, 64},
                      AlphaCase{"Bits16FourBits", Layout(16, 3, 56, 0xF000), 0x8FFF, 136},
                      AlphaCase{"Bits16OneBitSet", Layout(16, 3, 56, 0x8000), 0x8000, 255},
                      AlphaCase{"Bits16OneBitClear", Layout(16, 3, 56, 0x8000), 0x7FFF, 0},
                      AlphaCase{"EveryBit", Layout(32, 3, 56, 0xFFFFFFFF), 0x7FFFFFFF, 127},
                      AlphaCase{"WithHoles", Layout(32, 3, 56, 0xF0F00000), 0xF0000000, 254}),
    [](const auto& param) { return param.param.name; });

// Offsets outside the picture or the file read as opaque, whatever the fields claim.
TEST(AlphaAt, NeverReadsOutsideTheFile) {
  // Zero pixels keep the two outcomes apart: 0 is an alpha read from the file, 255 the opaque
  // answer for a place outside it.
  const Bytes whole = MakeAlphaBmp({}, 3, 3, [](int32_t, int32_t) { return 0u; });
  const std::optional<AlphaMask> found = FindAlphaMask(SpanOf(whole));
  ASSERT_TRUE(found);
  EXPECT_EQ(AlphaAt(SpanOf(whole), *found, 2, 2), 0);
  EXPECT_EQ(AlphaAt(SpanOf(whole), *found, 3, 0), 255);
  EXPECT_EQ(AlphaAt(SpanOf(whole), *found, 0, 3), 255);

  // Each file in a block of exactly its own size, so that the sanitizers see a stray read.
  const Bytes cut(whole.begin(), whole.end() - 2);
  // The last pixel takes bytes 102 to 105 and the file now ends after 104 bytes, so its neighbour
  // can still be read and it cannot. Rows therefore count in stored order: the last stored row is
  // the top of this bottom-up picture.
  EXPECT_EQ(AlphaAt(SpanOf(cut), *found, 1, 2), 0);
  EXPECT_EQ(AlphaAt(SpanOf(cut), *found, 2, 2), 255);

  AlphaMask hostile = *found;
  struct Field {
    const char* name;
    void (*apply)(AlphaMask&);
  };
  // The stride of 2^63 - 1 times row 2 is 2^64 - 2, and adding the pixel offset of 70 in 64 bits
  // would wrap round and point back into the file. Scaling by a maximum of zero would divide by
  // zero.
  const Field fields[] = {
      {"offset beyond the file", [](AlphaMask& a) { a.pixelOffset = UINT32_MAX; }},
      {"huge stride", [](AlphaMask& a) { a.stride = UINT64_MAX / 2; }},
      {"huge picture", [](AlphaMask& a) { a.width = a.height = INT32_MAX; }},
      {"negative width", [](AlphaMask& a) { a.width = -1; }},
      {"no mask", [](AlphaMask& a) { a.mask = 0; }},
      {"no maximum", [](AlphaMask& a) { a.maximum = 0; }},
  };
  for (const Field& field : fields) {
    SCOPED_TRACE(field.name);
    hostile = *found;
    field.apply(hostile);
    for (const uint32_t at : {0u, 1u, 2u, 1000u, INT32_MAX - 1u, UINT32_MAX}) {
      const uint8_t alpha = AlphaAt(SpanOf(whole), hostile, at, at);
      // Some positions still lie in the file under the changed fields, so a 0 that was read and
      // the opaque 255 are both accepted.
      EXPECT_TRUE(alpha == 0 || alpha == 255);
    }
  }
  EXPECT_EQ(AlphaAt({}, *found, 0, 0), 255);
}

}  // namespace
}  // namespace dedovezir::test
