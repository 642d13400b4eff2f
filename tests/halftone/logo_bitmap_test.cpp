/*
 * Checks the bitmap that BuildLogoBitmap makes from rows of levels: headers, palette, pixel rows
 * and failures. Most tests go through one helper, which makes levels with a known threshold, runs
 * the builder and returns copies of the finished block and of the levels afterwards, so that a
 * test can compare both with values worked out here. A palette of two entries means one colour and
 * packed bits; three or more mean a byte per pixel. The size and fault tests call the builder
 * directly, because they need its result code, and reset the shared fault state before counting
 * calls.
 */
#include "halftone/logo_bitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "api/logo_api.h"
#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/block_result.h"

namespace dedovezir {
namespace {

using test::Bytes;
using test::U16At;
using test::U32At;

// Colours carry red in the lowest byte, whereas palette entries are stored blue first: kBlue,
// 0xFF0000, becomes the bytes 255, 0, 0, 0.
constexpr uint32_t kRed = 0xFF;
constexpr uint32_t kGreen = 0xFF00;
constexpr uint32_t kBlue = 0xFF0000;

using Entry = std::array<uint8_t, 4>;  // blue, green, red, 0
constexpr Entry kRedEntry = {0, 0, 255, 0};
constexpr Entry kGreenEntry = {0, 255, 0, 0};
constexpr Entry kBlueEntry = {255, 0, 0, 0};
constexpr Entry kBlackEntry = {0, 0, 0, 0};
constexpr Entry kWhiteEntry = {255, 255, 255, 0};
// The same bytes as kBlackEntry, named apart because it stands for unused palette entries and not
// for a printed colour.
constexpr Entry kZeroEntry = {0, 0, 0, 0};

// Bytes from one level row to the next, rounded up to a multiple of 4: width 9 gives 12, width 33
// gives 36 and width 40 stays 40.
size_t LevelStride(int32_t width) { return (static_cast<size_t>(width) + 3) & ~size_t{3}; }

// A LevelImage of one block narrower than 42 whose sampled pixels (even columns, the last
// column of an odd width excepted) are all 9: uniform, so thresholded with 8. The other
// pixels run through all levels.
Bytes UniformBlockLevels(int32_t width, int32_t height) {
  Bytes levels(LevelStride(width) * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // For width 9 the bound is 2 * (9 / 2) = 8, so columns 0, 2, 4 and 6 hold 9 and column 8
      // does not. Row 0 then reads 9, 5, 9, 15, 9, 9, 9, 3, 8. For width 1 the bound is 0 and no
      // column is sampled.
      const bool sampled = x % 2 == 0 && x < 2 * (width / 2);
      levels[y * LevelStride(width) + x] = static_cast<uint8_t>(sampled ? 9 : (5 * x + 3 * y) % 16);
    }
  }
  return levels;
}

// Values of a pixel of level v under threshold 8.
int TwoValues(int v) { return v >= 8 ? 1 : 0; }
// Levels 0..3 give 0, 4..9 give 1 and 10..15 give 2, the last being the index of the white entry.
int ThreeValues(int v) { return v < 4 ? 0 : (v < 10 ? 1 : 2); }

// Colours in a heap array of exactly the entries the form may read, so that reading beyond
// them is caught by the sanitizer build.
std::unique_ptr<uint32_t[]> Colors(std::initializer_list<uint32_t> values) {
  auto colors = std::make_unique<uint32_t[]>(values.size());
  size_t i = 0;
  for (uint32_t v : values) colors[i++] = v;
  return colors;
}

struct Built {
  Bytes block;   // the whole block
  Bytes levels;  // the LevelImage area afterwards
};

// Copies block.size() bytes, not the length in the file header, so that tests can also look at
// what lies beyond the file. If no block comes back, the expectation fails and the copy stays
// empty; callers assert on that before they index into it.
Built Build(int32_t width, int32_t height, int64_t paletteEntries,
            std::initializer_list<uint32_t> colors) {
  Built built;
  built.levels = UniformBlockLevels(width, height);
  const auto colorArray = Colors(colors);
  platform::OwnedBlock block =
      BuildLogoBitmap(width, height, paletteEntries, colorArray.get(), built.levels.data()).Take();
  EXPECT_TRUE(block);
  if (!block) return built;
  // The builder must hand its block over unlocked; the lock for reading is taken here.
  EXPECT_FALSE(block.locked());
  const uint8_t* data = block.Lock();
  built.block.assign(data, data + block.size());
  return built;
}

// The palette starts at byte 54, after a 14-byte file header and a 40-byte info header, so entry 2
// starts at 62. The index is not checked against the block's size.
Entry EntryAt(const Bytes& block, int index) {
  Entry e;
  for (int i = 0; i < 4; ++i) e[i] = block[54 + 4 * index + i];
  return e;
}

// Fault settings are shared by the whole process. An ASSERT that leaves a test early must not
// leave a fault armed for the next one, hence the reset on both sides.
class LogoBitmap : public ::testing::Test {
 protected:
  void SetUp() override { fault::Reset(); }
  void TearDown() override { fault::Reset(); }
};

TEST_F(LogoBitmap, HeaderFields) {
  struct Width {
    int32_t width;
    uint32_t bitStride, byteStride;  // P and L
  };
  const Width widths[] = {{1, 4, 4}, {9, 4, 12}, {33, 8, 36}};
  const int32_t height = 3;
  for (const int64_t entries : {int64_t{2}, int64_t{3}, int64_t{4}}) {
    for (const Width& w : widths) {
      SCOPED_TRACE(testing::Message() << "paletteEntries " << entries << ", width " << w.width);
      const Built built = Build(w.width, height, entries, {kRed, kBlue});
      const Bytes& b = built.block;
      ASSERT_GE(b.size(), 54u);
      const bool oneColour = entries == 2;
      const uint32_t offBits = 54 + 4 * static_cast<uint32_t>(entries);
      const uint32_t sizeImage = (oneColour ? w.bitStride : w.byteStride) * height;
      // The block is sized for a byte per pixel even in the one-colour form, whose file is
      // shorter. At width 9 with two entries the block has 62 + 12 * 3 = 98 bytes, while the file
      // length at offset 2 is 62 + 4 * 3 = 74.
      EXPECT_EQ(b.size(), offBits + w.byteStride * height);
      EXPECT_EQ(U16At(b, 0), 0x4D42);
      EXPECT_EQ(U32At(b, 2), offBits + sizeImage);
      EXPECT_EQ(U16At(b, 6), 0);
      EXPECT_EQ(U16At(b, 8), 0);
      EXPECT_EQ(U32At(b, 10), offBits);
      EXPECT_EQ(U32At(b, 14), 40u);
      EXPECT_EQ(test::I32At(b, 18), w.width);
      EXPECT_EQ(test::I32At(b, 22), height);
      EXPECT_EQ(U16At(b, 26), 1);
      EXPECT_EQ(U16At(b, 28), oneColour ? 1 : 8);
      EXPECT_EQ(U32At(b, 30), 0u);
      EXPECT_EQ(U32At(b, 34), sizeImage);
      EXPECT_EQ(U32At(b, 38), 0u);
      EXPECT_EQ(U32At(b, 42), 0u);
      EXPECT_EQ(U32At(b, 46), static_cast<uint32_t>(entries));
      EXPECT_EQ(U32At(b, 50), static_cast<uint32_t>(entries));
    }
  }
}

TEST_F(LogoBitmap, OneColourPalette) {
  struct Case {
    const char* name;
    uint32_t color;
    Entry entry;
  };
  // Just the three exact values keep their colour. The comparison covers all 32 bits, so red with
  // a non-zero top byte turns black like any other value.
  const Case cases[] = {
      {"red", kRed, kRedEntry},
      {"green", kGreen, kGreenEntry},
      {"blue", kBlue, kBlueEntry},
      {"yellow", 0xFFFF, kBlackEntry},
      {"red with a top byte", 0x010000FF, kBlackEntry},
      {"white", 0xFFFFFF, kBlackEntry},
  };
  for (const Case& c : cases) {
    const Built built = Build(4, 2, 2, {c.color});
    ASSERT_FALSE(built.block.empty()) << c.name;
    EXPECT_EQ(EntryAt(built.block, 0), c.entry) << c.name;
    EXPECT_EQ(EntryAt(built.block, 1), kWhiteEntry) << c.name;
  }
}

TEST_F(LogoBitmap, TwoColourPaletteDarkerFirst) {
  struct Case {
    const char* name;
    uint32_t first, second;
    int64_t entries;
    Entry entry0, entry1;
  };
  // From darkest to lightest the order is black, blue, red, green, and it is applied after
  // unrecognised values have become black. The palette has one entry more than there are colours,
  // hence 4 entries for colorCount 3.
  const Case cases[] = {
      {"red then blue: exchanged", kRed, kBlue, 3, kBlueEntry, kRedEntry},
      {"red then green: kept", kRed, kGreen, 3, kRedEntry, kGreenEntry},
      {"green then red: exchanged", kGreen, kRed, 3, kRedEntry, kGreenEntry},
      {"blue then green: kept", kBlue, kGreen, 3, kBlueEntry, kGreenEntry},
      {"unrecognised second is black and darker", kGreen, 0x00808080, 3, kBlackEntry,
       kGreenEntry},
      {"red with a top byte is black", 0xFF0000FF, kBlue, 3, kBlackEntry, kBlueEntry},
      {"two unrecognised", 0xFFFF, 0x12345678, 3, kBlackEntry, kBlackEntry},
      {"same colour twice", kBlue, kBlue, 3, kBlueEntry, kBlueEntry},
      {"colorCount 3", kRed, kBlue, 4, kBlueEntry, kRedEntry},
      {"colorCount 5", kGreen, kBlue, 6, kBlueEntry, kGreenEntry},
  };
  for (const Case& c : cases) {
    // Only two colours are passed: a third is never read.
    const Built built = Build(4, 2, c.entries, {c.first, c.second});
    ASSERT_FALSE(built.block.empty()) << c.name;
    EXPECT_EQ(EntryAt(built.block, 0), c.entry0) << c.name;
    EXPECT_EQ(EntryAt(built.block, 1), c.entry1) << c.name;
    EXPECT_EQ(EntryAt(built.block, 2), kWhiteEntry) << c.name;
    // Entry 2 is the paper whatever the count; with 6 entries, 3 to 5 stay zero.
    for (int i = 3; i < c.entries; ++i) EXPECT_EQ(EntryAt(built.block, i), kZeroEntry) << c.name;
  }
}

TEST_F(LogoBitmap, OneColourRowsArePackedMostSignificantBitFirst) {
  const int32_t height = 3;
  for (const int32_t width : {1, 9, 33, 40}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    const Bytes source = UniformBlockLevels(width, height);
    const Built built = Build(width, height, 2, {kRed});
    ASSERT_FALSE(built.block.empty());
    const size_t bitStride = ((static_cast<size_t>(width) + 7) / 8 + 3) & ~size_t{3};
    const size_t byteStride = LevelStride(width);

    // Bit 7 - x % 8 of byte x / 8 of each row, set for the light pixels; all else zero.
    Bytes expected(bitStride * height, 0);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        if (TwoValues(source[y * byteStride + x]) == 1) {
          // Row 0 at width 9 has the values 1, 0, 1, 1, 1, 1, 1, 0, 1, which pack into 0xBE and
          // 0x80, followed by two zero bytes of padding.
          expected[y * bitStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      }
    }
    // 62 is the offset of the pixel rows with two palette entries: 54 + 2 * 4.
    const Bytes rows(built.block.begin() + 62, built.block.begin() + 62 + expected.size());
    EXPECT_EQ(rows, expected);
    // The block has room for a byte per pixel; what lies beyond the file is zero.
    for (size_t i = 62 + expected.size(); i < built.block.size(); ++i) {
      ASSERT_EQ(built.block[i], 0) << "byte " << i;
    }
    // The values are packed as they are made: the LevelImage is only read.
    EXPECT_EQ(built.levels, source);
  }
}

TEST_F(LogoBitmap, TwoColourPixelsArePaletteIndices) {
  const int32_t height = 3;
  for (const int64_t entries : {int64_t{3}, int64_t{4}}) {
    for (const int32_t width : {1, 9, 33}) {
      SCOPED_TRACE(testing::Message() << "paletteEntries " << entries << ", width " << width);
      const Bytes source = UniformBlockLevels(width, height);
      // Red is the darker of the two, so the colours are not exchanged here.
      const Built built = Build(width, height, entries, {kRed, kGreen});
      ASSERT_FALSE(built.block.empty());
      const size_t stride = LevelStride(width);
      const size_t offBits = 54 + 4 * static_cast<size_t>(entries);
      for (int32_t y = 0; y < height; ++y) {
        // Runs to the stride, not the width, so that the padding is checked as well: bytes 9 to 11
        // at width 9 must be zero.
        for (size_t x = 0; x < stride; ++x) {
          const int expected =
              x < static_cast<size_t>(width) ? ThreeValues(source[y * stride + x]) : 0;
          EXPECT_EQ(built.block[offBits + y * stride + x], expected) << x << ", " << y;
        }
      }
    }
  }
}

TEST_F(LogoBitmap, SizesBeyond32BitsAreMemoryFailures) {
  struct Case {
    const char* name;
    int32_t width, height;
    int64_t entries;
  };
  // A palette of 2^30 entries takes 2^32 bytes, one more than 32 bits can hold. In the one-colour
  // case the packed rows would need just 8192 * 65536 = 2^29 bytes, but the room for a byte per
  // pixel reaches 2^32, so it is refused too.
  const Case cases[] = {
      {"colorCount INT32_MAX", 4, 2, int64_t{INT32_MAX} + 1},
      {"palette alone just too large", 4, 2, (int64_t{1} << 30)},
      {"pixel rows of 2^32 bytes", 65536, 65536, 2},
      {"pixel rows of 2^32 bytes, two colours", 65536, 65536, 3},
  };
  for (const Case& c : cases) {
    fault::Reset();
    // Far smaller than the sizes claimed, so the refusal has to come before any level is read or
    // written.
    Bytes levels(16, 7);
    const auto colors = Colors({kRed, kBlue});
    const test::BlockBalance balance;
    EXPECT_EQ(test::ResultCode(BuildLogoBitmap(c.width, c.height, c.entries, colors.get(),
                                               levels.data())),
              LOGOIMG_ERR_MEMORY)
        << c.name;
    EXPECT_EQ(fault::Calls(fault::Point::Allocate), 0u) << c.name;
    EXPECT_TRUE(balance.Balanced()) << c.name;
    EXPECT_EQ(levels, Bytes(16, 7)) << c.name;
  }
}

// Two blocks at each point: the bitmap's, then the block threshold's tables. A failure of
// either gives MemoryError and leaves no block behind, in both forms.
TEST_F(LogoBitmap, AllocationAndLockFailuresLeaveNothing) {
  for (const fault::Point point : {fault::Point::Allocate, fault::Point::Lock}) {
    for (const int64_t entries : {int64_t{2}, int64_t{3}}) {
      const auto colors = Colors({kRed, kBlue});
      Bytes levels = UniformBlockLevels(9, 3);
      const Bytes original = levels;
      fault::Reset();
      ASSERT_EQ(test::ResultCode(BuildLogoBitmap(9, 3, entries, colors.get(), levels.data())),
                LOGOIMG_SUCCESS);
      // The successful run proves that there are two calls to fail, so the loop below reaches each
      // of them; if the builder gains another block, this count and the list of calls must grow
      // together.
      ASSERT_EQ(fault::Calls(point), 2u);
      for (const uint32_t nth : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "point " << static_cast<int>(point) << ", entries "
                                        << entries << ", call " << nth);
        const test::BlockBalance balance;
        fault::Reset();
        fault::FailNth(point, nth);
        EXPECT_EQ(test::ResultCode(BuildLogoBitmap(9, 3, entries, colors.get(), levels.data())),
                  LOGOIMG_ERR_MEMORY);
        EXPECT_TRUE(balance.Balanced());
        // The same levels serve the successful run and both failures, so this also shows that
        // success left them unchanged.
        EXPECT_EQ(levels, original);
      }
    }
  }
}

}  // namespace
}  // namespace dedovezir
