// Uncompressed 1-, 4- and 8-bit rows: index packing, strides, the colour table, refusals and
// the hand-off to the run-length decoders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmap/decoder_harness.h"

namespace dedovezir::test {
namespace {

// The header fields not set here keep BmpHeader's defaults. A negative height makes a top-down
// file, and nothing checks that the table or rows suit the depth, so a test can pass a short
// table.
Bytes PaletteFile(uint16_t bits, int32_t width, int32_t height, uint32_t compression,
                  const Bytes& table, const Bytes& rows) {
  BmpHeader h;
  h.width = width;
  h.height = height;
  h.bitCount = bits;
  h.compression = compression;
  return MakeBmp(h, table, rows);
}

// Expected indexes of each stored row, compared through the table the file was built with.
void ExpectIndexes(const DecodeRun& run, const std::vector<Rgb>& palette,
                   const std::vector<std::vector<uint8_t>>& indexes) {
  // A failed ASSERT leaves only this helper, so the calling test carries on with its own checks.
  ASSERT_TRUE(run.filled);
  // The lists set how much is compared: a row may name fewer pixels than the width, as the 8-bit
  // run-length test does, and the rest go unchecked here.
  for (size_t y = 0; y < indexes.size(); ++y) {
    for (size_t x = 0; x < indexes[y].size(); ++x) {
      EXPECT_EQ(run.At(static_cast<int32_t>(x), static_cast<int32_t>(y)),
                palette.at(indexes[y][x]))
          << "pixel " << x << " of row " << y;
    }
  }
}

TEST(Palette1, Width10TakesBitsHighFirstFromAFourByteStride) {
  const std::vector<Rgb> palette = {{10, 20, 30}, {40, 50, 60}};
  // Row 0: 1011 0010 then 01 (the rest of byte 1 and bytes 2-3 ignored); row 1 at byte 4.
  const Bytes rows = {0xB2, 0x7F, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0xFF};
  const DecodeRun run =
      RunDecoder(DecodePalette1, PaletteFile(1, 10, 2, 0, TableWithReserved(palette, 99), rows));
  // In row 1 the byte 0x80 holds pixels 8 and 9, so its top bit makes pixel 8 the only one of
  // index 1.
  ExpectIndexes(run, palette, {{1, 0, 1, 1, 0, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}});
}

TEST(Palette4, HighHalfIsTheEvenPixelAndWidth3HasAFourByteStride) {
  const std::vector<Rgb> palette = DistinctPalette(16);
  // Row 0: 3, 10, 5 (the low half of byte 1 ignored); row 1 at byte 4.
  const Bytes rows = {0x3A, 0x5F, 0xFF, 0xFF, 0x12, 0x3F, 0xFF, 0xFF};
  const DecodeRun run =
      RunDecoder(DecodePalette4, PaletteFile(4, 3, 2, 0, TableWithReserved(palette, 0xEE), rows));
  ExpectIndexes(run, palette, {{3, 10, 5}, {1, 2, 3}});
}

TEST(Palette8, Width5HasAnEightByteSourceStrideAndPaddingStaysZero) {
  const std::vector<Rgb> palette = DistinctPalette();
  // Five index bytes round up to 8, so the three 9s after each row are padding and row 1 starts at
  // byte 8.
  const Bytes rows = {1, 2, 3, 4, 5, 9, 9, 9, 6, 7, 8, 9, 10, 9, 9, 9};
  const DecodeRun run =
      RunDecoder(DecodePalette8, PaletteFile(8, 5, 2, 0, TableWithReserved(palette, 0xEE), rows));
  ExpectIndexes(run, palette, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
  // Five pixels take 15 bytes, rounded up to 16, so bytes 15 and 31 are the padding of the two
  // target rows. Asserting the stride first keeps the indexing below within the 32 bytes.
  ASSERT_EQ(run.stride, 16u);
  EXPECT_EQ(run.rows[15], 0);
  EXPECT_EQ(run.rows[31], 0);
}

TEST(PaletteTable, ReservedByteNeverReachesTheImage) {
  const Bytes table = {10, 20, 30, 99};
  const DecodeRun run = RunDecoder(DecodePalette8, PaletteFile(8, 1, 1, 0, table, {0, 0, 0, 0}));
  ASSERT_TRUE(run.filled);
  EXPECT_EQ(run.At(0, 0), (Rgb{10, 20, 30}));
  // One pixel fills bytes 0 to 2 of a 4-byte row; a decoder that copied whole four-byte entries
  // would leave 99 here.
  EXPECT_EQ(run.rows[3], 0);
}

// Indexes are not limited by biClrUsed: index 5 reads file bytes 74 to 76.
TEST(PaletteTable, IndexBeyondClrUsedReadsTheBytesAtItsEntry) {
  BmpHeader h;
  h.width = 1;
  h.height = 1;
  h.bitCount = 8;
  h.clrUsed = 2;
  Bytes between(24, 0);  // two entries, then bytes up to 78
  // Entry 5 starts at 54 + 4 * 5 = 74, which is offset 20 in this block.
  between[20] = 40;
  between[21] = 50;
  between[22] = 60;
  const DecodeRun run = RunDecoder(DecodePalette8, MakeBmp(h, between, {5, 0, 0, 0}));
  ASSERT_TRUE(run.filled);
  EXPECT_EQ(run.At(0, 0), (Rgb{40, 50, 60}));
}

// A two-entry table followed by one row: entry 2 is the row itself (bytes 62-65), entry 3
// would end past the 66-byte file, and entry 255 far past it.
TEST(PaletteTable, EntriesNotWhollyInsideTheFileAreBlack) {
  const Bytes file = PaletteFile(8, 3, 1, 0, ColorTable({{1, 2, 3}, {4, 5, 6}}), {2, 3, 255, 7});
  // The entry positions depend on this size: 54 header bytes, 8 of table and 4 of row. Entry 2 is
  // whole only because the row's padding byte 7 fills its reserved place.
  ASSERT_EQ(file.size(), 66u);
  const DecodeRun run = RunDecoder(DecodePalette8, file);
  ASSERT_TRUE(run.filled);
  EXPECT_EQ(run.At(0, 0), (Rgb{2, 3, 255}));
  EXPECT_EQ(run.At(1, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(run.At(2, 0), (Rgb{0, 0, 0}));
}

TEST(PaletteTable, TableBehindLargerInformationHeader) {
  BmpHeader h;
  h.width = 2;
  h.height = 1;
  h.bitCount = 1;
  // The table now starts at 14 + 108 = 122, so a decoder assuming offset 54 would read header
  // bytes as colours. The row byte 0x40 is 01 in its top two bits: index 0, then index 1.
  h.infoSize = 108;
  const DecodeRun run =
      RunDecoder(DecodePalette1, MakeBmp(h, ColorTable({{1, 2, 3}, {4, 5, 6}}), {0x40, 0, 0, 0}));
  ASSERT_TRUE(run.filled);
  EXPECT_EQ(run.At(0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(run.At(1, 0), (Rgb{4, 5, 6}));
}

TEST(PaletteRows, TopDownRowsAreStoredBottomUp) {
  const std::vector<Rgb> palette = DistinctPalette();
  const Bytes rows = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};  // top row first
  const DecodeRun run =
      RunDecoder(DecodePalette8, PaletteFile(8, 1, -3, 0, ColorTable(palette), rows));
  // The harness passes height 3 with topDown set, so the last source row must land in target row
  // 0.
  ExpectIndexes(run, palette, {{3}, {2}, {1}});
}

// A depth paired with a compression its decoder must refuse. 4-bit with 2 and 8-bit with 1 are
// left out of the list below because those are decoded as run-length streams.
struct RefusalCase {
  uint16_t bits;
  uint32_t compression;
};

class PaletteRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

Rgb24Decoder PaletteDecoder(uint16_t bits) {
  return bits == 1 ? DecodePalette1 : bits == 4 ? DecodePalette4 : DecodePalette8;
}

TEST_P(PaletteRefusalTest, RefusesAndWritesNothing) {
  const RefusalCase& c = GetParam();
  // Two rows of stride 4 need exactly these 8 bytes, so the refusal cannot come from missing pixel
  // data. No entry of the table is black, so any pixel written would show up in the AllZero check.
  const Bytes file = PaletteFile(c.bits, 2, 2, c.compression, ColorTable(DistinctPalette()),
                                 Bytes(8, 0x11));
  const DecodeRun run = RunDecoder(PaletteDecoder(c.bits), file);
  EXPECT_FALSE(run.filled);
  EXPECT_TRUE(run.AllZero());
}

INSTANTIATE_TEST_SUITE_P(Compressions, PaletteRefusalTest,
                         ::testing::Values(RefusalCase{1, 1}, RefusalCase{1, 2}, RefusalCase{1, 3},
                                           RefusalCase{1, 4}, RefusalCase{4, 1}, RefusalCase{4, 3},
                                           RefusalCase{4, 4}, RefusalCase{8, 2}, RefusalCase{8, 3},
                                           RefusalCase{8, 4}),
                         [](const ::testing::TestParamInfo<RefusalCase>& param) {
                           // Test names must be unique within the suite; the pair {4, 1} becomes
                           // "Bits4Rle8".
                           return DepthAndCompressionName(param.param.bits,
                                                          param.param.compression);
                         });

// The run-length compressions are decoded as streams, not rows.
TEST(PaletteHandOff, Rle4SourceIsDecodedAsAStream) {
  const std::vector<Rgb> palette = DistinctPalette(16);
  // The code 05 3A is five pixels alternating 3 and 10, and 00 01 ends the bitmap. Read as a
  // packed row, the same bytes would give 0, 5, 3, 10, 0.
  const DecodeRun run =
      RunDecoder(DecodePalette4, PaletteFile(4, 5, 1, 2, ColorTable(palette), {0x05, 0x3A, 0, 1}));
  ExpectIndexes(run, palette, {{3, 10, 3, 10, 3}});
}

TEST(PaletteHandOff, Rle8SourceIsDecodedAsAStream) {
  const std::vector<Rgb> palette = DistinctPalette();
  const DecodeRun run =
      RunDecoder(DecodePalette8, PaletteFile(8, 4, 1, 1, ColorTable(palette), {0x03, 0x05, 0, 1}));
  ExpectIndexes(run, palette, {{5, 5, 5}});
  // The run covers three of four pixels. The last keeps the zeros set before the call, which
  // cannot be mistaken for a table colour as no entry is black.
  EXPECT_EQ(run.At(3, 0), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace dedovezir::test
