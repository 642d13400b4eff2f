/*
 * Checks the BMP file image that BuildKeyedBitmap makes from a 24-bit source by comparing each
 * pixel with one or two key colours. Most tests describe the wanted output with Form, make a
 * source with Make24 or RowImage, and compare the bytes returned by Build at fixed offsets: 54 for
 * the colour table, then 62 for the rows of the 1-bit form or 1078 for those of the 8-bit form.
 * The memory tests call the encoder directly to see its result code, and rely on fault counters
 * that outlive a single test and so are reset around each one.
 */
#include "extract/keyed_bitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/api_call.h"
#include "support/block_result.h"
#include "support/bmp_builder.h"

namespace dedovezir::test {
namespace {

// The three values are in the order of the pixel bytes in a 24-bit BMP: blue, green, red.
constexpr Rgb kRed{0, 0, 255};
constexpr Rgb kBlue{255, 0, 0};
constexpr Rgb kGrey{128, 128, 128};
// Keys are numbers with red in the lowest byte and blue in the third, so 0x0000FF is the same
// colour as the pixel bytes 0, 0, 255.
constexpr uint32_t kRedValue = 0x0000FF;
constexpr uint32_t kBlueValue = 0xFF0000;

// The output form by the extraction's pixel format: 2 for 1-bit, anything else 8-bit.
KeyedForm Form(int32_t width, int32_t height, uint32_t pixelFormat, int32_t colorCount,
               const uint32_t* colors) {
  return {width, height, pixelFormat == 2, colorCount, colors};
}

// The encoder's output file image, or nothing when it returned no block.
std::optional<Bytes> Build(const KeyedForm& form, const Bytes& image) {
  platform::OwnedBlock block = BuildKeyedBitmap(form, image.data()).Take();
  if (!block) return std::nullopt;
  const uint8_t* data = block.Lock();
  // A failed lock also gives an empty result, so a test's ASSERT_TRUE on it covers both failures
  // before the bytes are read.
  if (data == nullptr) return std::nullopt;
  // The bytes are copied while the block is still held; the vector stays valid after the block's
  // owner goes out of scope here.
  return Bytes(data, data + block.size());
}

// A source whose stored rows each hold `row` (every row the same).
Bytes RowImage(const std::vector<Rgb>& row, int32_t height = 1, const BmpHeader& extra = {}) {
  return Make24(static_cast<int32_t>(row.size()), height,
                [&](int32_t x, int32_t) { return row[static_cast<size_t>(x)]; }, extra);
}

// The range must lie inside the bytes, as at + count is not checked against their size.
Bytes Slice(const Bytes& bytes, size_t at, size_t count) {
  return Bytes(bytes.begin() + static_cast<ptrdiff_t>(at),
               bytes.begin() + static_cast<ptrdiff_t>(at + count));
}

// --- Header and colour table -------------------------------------------------------------

struct HeaderCase {
  uint32_t pixelFormat;
  uint16_t bitCount;
  // Bytes per row, rounded up to a multiple of four: ten pixels need 2 bytes at 1 bit and 10 at 8
  // bits, giving 4 and 12.
  uint32_t stride;
  uint32_t sizeImage;
  // The 54 header bytes plus four bytes per table entry: 54 + 2 x 4 = 62, or 54 + 256 x 4 = 1078.
  uint32_t offBits;
  // The sum of offBits and sizeImage: 62 + 12 = 74 and 1078 + 36 = 1114.
  uint32_t fileSize;
};

class KeyedBitmapHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(KeyedBitmapHeader, TenByThreeHasTheFormsSizes) {
  const HeaderCase c = GetParam();
  // All six colour bytes differ, so a swapped channel or a swapped key changes the table.
  const uint32_t colors[2] = {0x00332211, 0x00665544};
  const Bytes image = Make24(10, 3, [](int32_t, int32_t) { return kGrey; });
  const auto out = Build(Form(10, 3, c.pixelFormat, 2, colors), image);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), c.fileSize);
  EXPECT_EQ(U32At(*out, 2), c.fileSize);
  EXPECT_EQ(U32At(*out, 10), c.offBits);
  EXPECT_EQ(U32At(*out, 14), 40u);
  EXPECT_EQ(I32At(*out, 18), 10);
  EXPECT_EQ(I32At(*out, 22), 3);
  EXPECT_EQ(U16At(*out, 26), 1);
  EXPECT_EQ(U16At(*out, 28), c.bitCount);
  EXPECT_EQ(U32At(*out, 30), 0u);
  EXPECT_EQ(U32At(*out, 34), c.sizeImage);
  // This checks the case's own numbers against each other, for the three rows of the picture.
  EXPECT_EQ(c.sizeImage, 3 * c.stride);
  for (size_t field : {38u, 42u, 46u, 50u}) EXPECT_EQ(U32At(*out, field), 0u) << field;

  // Entry 0 the first key, entry 1 the second in the 8-bit form, every other byte 0xFF.
  Bytes table(c.offBits - 54, 0xFF);
  // The key 0x00332211 is stored from its third byte down to its lowest, which is the blue, green,
  // red order of a BMP table entry. The fourth byte keeps 0xFF.
  table[0] = 0x33, table[1] = 0x22, table[2] = 0x11;
  if (c.bitCount == 8) table[4] = 0x66, table[5] = 0x55, table[6] = 0x44;
  EXPECT_EQ(Slice(*out, 54, table.size()), table);
}

INSTANTIATE_TEST_SUITE_P(Forms, KeyedBitmapHeader,
                         ::testing::Values(HeaderCase{2, 1, 4, 12, 62, 74},
                                           HeaderCase{256, 8, 12, 36, 1078, 1114}),
                         [](const ::testing::TestParamInfo<HeaderCase>& param) {
                           return std::string(param.param.pixelFormat == 2 ? "OneBit" : "EightBit");
                         });

TEST(KeyedBitmapHeaderCopy, FileHeaderWordsAndOtherFieldsComeFromTheInput) {
  BmpHeader extra;
  // Deliberately not the usual BM signature: an encoder that wrote a constant instead of copying
  // the input's word would fail here.
  extra.type = 0x1234;
  extra.reserved1 = 0xBEEF;
  extra.reserved2 = 0x0102;
  extra.xPels = 2835;
  const uint32_t key = 0;
  const Bytes image = Make24(3, 2, [](int32_t, int32_t) { return kGrey; }, extra);
  for (uint32_t format : {2u, 256u}) {
    const auto out = Build(Form(3, 2, format, 1, &key), image);
    ASSERT_TRUE(out);
    EXPECT_EQ(U16At(*out, 0), 0x1234);
    EXPECT_EQ(U16At(*out, 6), 0xBEEF);
    EXPECT_EQ(U16At(*out, 8), 0x0102);
    EXPECT_EQ(U32At(*out, 38), 2835u);
  }
}

// --- Matching --------------------------------------------------------------------------------

TEST(KeyedBitmapMatch, PureRedMatchesOnlyExactly) {
  const uint32_t key = kRedValue;
  // Red, then red with each channel off by one, then red again.
  const Bytes image = RowImage({kRed, {0, 0, 254}, {1, 0, 255}, {0, 1, 255}, kRed});
  const auto out = Build(Form(5, 1, 2, 1, &key), image);
  ASSERT_TRUE(out);
  // Entry 0 holds the key as blue, green, red, with 255 as its fourth byte.
  EXPECT_EQ(Slice(*out, 54, 4), (Bytes{0, 0, 255, 255}));
  // A match gives bit 0. The five pixels fill the high bits and the three unused bits stay clear:
  // 01110000 is 0x70.
  EXPECT_EQ(Slice(*out, 62, 4), (Bytes{0x70, 0, 0, 0}));  // 0 1 1 1 0, MSB first
}

TEST(KeyedBitmapMatch, TopByteOfAKeyIsIgnored) {
  const Bytes image = RowImage({kRed, kBlue, kRed, kGrey});
  const uint32_t plain[2] = {kRedValue, kBlueValue};
  const uint32_t tagged[2] = {0xAB000000 | kRedValue, 0x7F000000 | kBlueValue};
  for (uint32_t format : {2u, 256u}) {
    const auto expected = Build(Form(4, 1, format, 2, plain), image);
    const auto actual = Build(Form(4, 1, format, 2, tagged), image);
    ASSERT_TRUE(expected && actual);
    // Whole files are compared, so the top byte must not leak into the colour table any more than
    // into the matching.
    EXPECT_EQ(*actual, *expected) << format;
  }
}

struct OneBitRowCase {
  const char* name;
  Rgb pixel;
  Bytes row;
};

class KeyedBitmapOneBitRow : public ::testing::TestWithParam<OneBitRowCase> {};

TEST_P(KeyedBitmapOneBitRow, TenPixelsFillTheStrideWithZeroPadding) {
  const OneBitRowCase& c = GetParam();
  const uint32_t key = kRedValue;
  // With three equal rows, a wrong stride or padding left unwritten shows up in the later rows
  // too.
  const Bytes image = RowImage(std::vector<Rgb>(10, c.pixel), 3);
  const auto out = Build(Form(10, 3, 2, 1, &key), image);
  ASSERT_TRUE(out);
  for (size_t y = 0; y < 3; ++y) EXPECT_EQ(Slice(*out, 62 + 4 * y, 4), c.row) << y;
}

// The test framework needs unique names made of letters, digits and underscores, which the name
// field of each case must supply.
std::string CaseName(const ::testing::TestParamInfo<OneBitRowCase>& caseInfo) {
  return caseInfo.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeyedBitmapOneBitRow,
    ::testing::Values(OneBitRowCase{"AllMatch", kRed, {0, 0, 0, 0}},
                      OneBitRowCase{"NoneMatch", kGrey, {0xFF, 0xC0, 0, 0}}),
    CaseName);

struct FillCase {
  int32_t colorCount;
  // The index expected for unmatched pixels. A count of 258 is 0x102, whose low byte is 2.
  uint8_t other;
};

class KeyedBitmapFillIndex : public ::testing::TestWithParam<FillCase> {};

TEST_P(KeyedBitmapFillIndex, UnmatchedPixelsGetTheLowByteOfTheColourCount) {
  const FillCase c = GetParam();
  // There are only two colours even when the count is 3 or 258, so the count must not be used as
  // the number of values to read.
  const uint32_t colors[2] = {kRedValue, kBlueValue};
  const Bytes image = RowImage({kBlue, kRed, kGrey, kBlue, {0, 0, 1}});
  const auto out = Build(Form(5, 1, 256, c.colorCount, colors), image);
  ASSERT_TRUE(out);
  // Blue gives 1, red 0, grey the fill index, blue 1 and the near-black pixel the fill index
  // again; three zero bytes pad the row of five to eight.
  EXPECT_EQ(Slice(*out, 1078, 8), (Bytes{1, 0, c.other, 1, c.other, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Counts, KeyedBitmapFillIndex,
                         ::testing::Values(FillCase{2, 2}, FillCase{3, 3}, FillCase{258, 2}),
                         [](const ::testing::TestParamInfo<FillCase>& param) {
                           return "Count" + std::to_string(param.param.colorCount);
                         });

TEST(KeyedBitmapEightBit, OneColourReadsOnlyThatColourAndLeavesEntryOneWhite) {
  // A single value: reading a second one would be caught by the address sanitizer.
  const auto key = std::make_unique<const uint32_t>(kRedValue);
  const Bytes image = RowImage({kRed, kBlue, kGrey, {255, 255, 255}});
  const auto out = Build(Form(4, 1, 256, 1, key.get()), image);
  ASSERT_TRUE(out);
  EXPECT_EQ(Slice(*out, 54, 8), (Bytes{0, 0, 255, 255, 255, 255, 255, 255}));
  // Blue is not a key here, so it gets the fill index like grey and white. That index is the
  // count, 1, and so points at the white entry.
  EXPECT_EQ(Slice(*out, 1078, 4), (Bytes{0, 1, 1, 1}));
}

TEST(KeyedBitmapEightBit, EqualKeysGiveIndexZero) {
  const uint32_t colors[2] = {kBlueValue, kBlueValue};
  const Bytes image = RowImage({kBlue, kGrey, kBlue});
  const auto out = Build(Form(3, 1, 256, 2, colors), image);
  ASSERT_TRUE(out);
  // The first key is tested first, so blue never gets index 1. Grey gets the count, 2, and the
  // last byte is padding.
  EXPECT_EQ(Slice(*out, 1078, 4), (Bytes{0, 2, 0, 0}));
}

TEST(KeyedBitmapOneBit, ColourCountAndSecondColourHaveNoEffect) {
  const Bytes image = RowImage({kRed, kBlue, kGrey, kRed, kBlue}, 2);
  // A heap allocation of exactly one value, so that a read of a second colour runs past its end.
  const auto single = std::make_unique<const uint32_t>(kRedValue);
  const auto reference = Build(Form(5, 2, 2, 1, single.get()), image);
  ASSERT_TRUE(reference);
  const uint32_t withBlue[2] = {kRedValue, kBlueValue};
  // The picture contains grey, so this second key would change the output if the 1-bit form
  // compared it.
  const uint32_t withGrey[2] = {kRedValue, 0x808080};
  for (int32_t count : {2, 3, 258}) {
    for (const uint32_t* colors : {withBlue, withGrey}) {
      const auto out = Build(Form(5, 2, 2, count, colors), image);
      ASSERT_TRUE(out);
      EXPECT_EQ(*out, *reference) << count;
    }
  }
}

// --- Pixel walk ------------------------------------------------------------------------------

// Straightforward per-pixel reference of both forms, for a picture whose rows, bits and
// padding are all irregular.
Bytes ReferenceRows(const std::vector<std::vector<Rgb>>& rows, bool oneBit, Rgb key0, Rgb key1,
                    uint8_t other) {
  // There must be at least one row, and all rows must be as long as the first.
  const size_t width = rows[0].size();
  // Both strides round up to a multiple of four: a width of 13 needs 2 bytes at 1 bit, giving 4,
  // and 13 bytes at 8 bits, giving 16.
  const size_t stride = oneBit ? ((width + 7) / 8 + 3) / 4 * 4 : (width + 3) / 4 * 4;
  // Starting from zeros settles the padding and the unused low bits, which the loops do not touch.
  Bytes out(stride * rows.size(), 0);
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < width; ++x) {
      const Rgb p = rows[y][x];
      if (oneBit) {
        // Pixel 0 goes to the highest bit of its byte and pixel 7 to the lowest; pixel 8 begins
        // the next byte.
        if (!(p == key0)) out[y * stride + x / 8] |= static_cast<uint8_t>(1 << (7 - x % 8));
      } else {
        out[y * stride + x] = p == key0 ? 0 : p == key1 ? 1 : other;
      }
    }
  }
  return out;
}

TEST(KeyedBitmapWalk, RowsAndPixelsFollowTheInputOrder) {
  const Rgb palette[4] = {kRed, kBlue, kGrey, {0, 0, 254}};
  std::vector<std::vector<Rgb>> rows(4, std::vector<Rgb>(13));
  for (size_t y = 0; y < rows.size(); ++y) {
    // At x = 0 the index is 3y modulo 4, so the four rows start with palette entries 0, 3, 2 and
    // 1. Rows written in reverse or repeated cannot pass.
    for (size_t x = 0; x < 13; ++x) rows[y][x] = palette[(x * x + 3 * y + x * y) % 4];
  }
  const Bytes image = Make24(13, 4, [&](int32_t x, int32_t y) {
    return rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
  });
  const uint32_t colors[2] = {kRedValue, kBlueValue};
  const auto oneBit = Build(Form(13, 4, 2, 2, colors), image);
  // The count of 7 makes the fill index differ from 0, 1 and the real number of keys.
  const auto eightBit = Build(Form(13, 4, 256, 7, colors), image);
  ASSERT_TRUE(oneBit && eightBit);
  const Bytes expected1 = ReferenceRows(rows, true, kRed, kBlue, 0);
  const Bytes expected8 = ReferenceRows(rows, false, kRed, kBlue, 7);
  EXPECT_EQ(Slice(*oneBit, 62, oneBit->size() - 62), expected1);
  EXPECT_EQ(Slice(*eightBit, 1078, eightBit->size() - 1078), expected8);
}

TEST(KeyedBitmapWalk, InputRowsStartAtItsPixelOffset) {
  // Eight bytes between the headers and the rows: bfOffBits 62.
  const Bytes pixels = {0, 0, 255, 1, 1, 1, 0, 0};  // red, grey-ish, padding
  BmpHeader header;
  header.width = 2;
  const Bytes image = MakeBmp(header, Bytes(8, 0), pixels);
  // Confirms the premise: 54 header bytes and the 8 extra ones put the source rows at 62.
  ASSERT_EQ(U32At(image, 10), 62u);
  const uint32_t key = kRedValue;
  const auto out = Build(Form(2, 1, 2, 1, &key), image);
  ASSERT_TRUE(out);
  // Red gives 0 and the other pixel 1, so the byte is 01000000. Reading from offset 54 would find
  // two black pixels instead and give 0xC0.
  EXPECT_EQ(out->at(62), 0x40);
}

// --- Memory ----------------------------------------------------------------------------------

class KeyedBitmapMemory : public ::testing::Test {
 protected:
  // Clears call counts and armed failures left by earlier tests; the reset in TearDown keeps this
  // test's own from reaching later ones.
  void SetUp() override { fault::Reset(); }
  void TearDown() override { fault::Reset(); }
  const uint32_t key_ = kRedValue;
  const Bytes image_ = RowImage({kRed, kGrey});
};

TEST_F(KeyedBitmapMemory, AllocationOrLockFailureRecordsMemoryAndLeavesNoBlock) {
  for (fault::Point point : {fault::Point::Allocate, fault::Point::Lock}) {
    fault::Reset();
    fault::FailNth(point, 1);
    // Taken before the call, so that a block obtained and not released when its lock fails upsets
    // the balance.
    const BlockBalance balance;
    EXPECT_EQ(ResultCode(BuildKeyedBitmap(Form(2, 1, 2, 1, &key_), image_.data())),
              LOGOIMG_ERR_MEMORY);
    EXPECT_TRUE(balance.Balanced());
  }
}

struct TooLargeCase {
  uint32_t pixelFormat;
  int32_t width;
  int32_t height;
};

// The fixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class KeyedBitmapTooLarge : public KeyedBitmapMemory,
                            public ::testing::WithParamInterface<TooLargeCase> {};

// In the 1-bit form a width of 524288 makes rows of 65536 bytes, again 2^32 in total. INT32_MAX
// makes rows of 2^28 bytes, 2^33 for 32 rows, and adding 7 to that width already overflows a
// signed 32-bit value.
TEST_P(KeyedBitmapTooLarge, SizeBeyond32BitsIsAMemoryFailure) {
  const TooLargeCase c = GetParam();
  const BlockBalance balance;
  EXPECT_EQ(ResultCode(BuildKeyedBitmap(Form(c.width, c.height, c.pixelFormat, 1, &key_),
                                        image_.data())),
            LOGOIMG_ERR_MEMORY);
  // The refusal must come from the size calculation, before any allocation. The source also holds
  // just two pixels, far fewer than the form claims, so its rows must not be read.
  EXPECT_EQ(fault::Calls(fault::Point::Allocate), 0u);
  EXPECT_TRUE(balance.Balanced());
}

// 65536 x 65536 bytes is 2^32: in 32 bits the total would wrap to just the headers.
INSTANTIATE_TEST_SUITE_P(Sizes, KeyedBitmapTooLarge,
                         ::testing::Values(TooLargeCase{256, 65536, 65536},
                                           TooLargeCase{2, 524288, 65536},
                                           TooLargeCase{2, INT32_MAX, 32}),
                         [](const ::testing::TestParamInfo<TooLargeCase>& param) {
                           const TooLargeCase& c = param.param;
                           // Two cases share the 1-bit form, so the size is needed to keep the
                           // names unique, as in OneBit524288x65536.
                           return std::string(c.pixelFormat == 2 ? "OneBit" : "EightBit") +
                                  std::to_string(c.width) + "x" + std::to_string(c.height);
                         });

}  // namespace
}  // namespace dedovezir::test
