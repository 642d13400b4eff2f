// Run-length streams: where each code puts its pixels, and what a stream that runs past the
// pixel area or the end of the file does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmap/decoder_harness.h"

namespace dedovezir::test {
namespace {

// One pixel the stream must write: at byte `offset` of the pixel area, the colour of `index`.
struct Written {
  size_t offset;
  uint8_t index;
};

struct RleCase {
  std::string name;
  bool fourBit;
  int32_t width;
  int32_t height;
  Bytes stream;
  std::vector<Written> written;  // every other byte of the pixel area stays zero
};

Bytes RleFile(const RleCase& c, const std::vector<Rgb>& palette) {
  BmpHeader h;
  h.width = c.width;
  h.height = c.height;
  h.bitCount = c.fourBit ? 4 : 8;
  h.compression = c.fourBit ? 2 : 1;
  return MakeBmp(h, TableWithReserved(palette, 0xEE), c.stream);
}

class RleStreamTest : public ::testing::TestWithParam<RleCase> {};

TEST_P(RleStreamTest, WritesExactlyTheListedPixels) {
  const RleCase& c = GetParam();
  const std::vector<Rgb> palette = DistinctPalette(c.fourBit ? 16 : 256);
  const DecodeRun run = RunDecoder(c.fourBit ? DecodeRle4 : DecodeRle8, RleFile(c, palette));
  EXPECT_TRUE(run.filled);

  Bytes expected(run.rows.size(), 0);
  for (const Written& w : c.written) {
    const Rgb& e = palette.at(w.index);
    expected.at(w.offset) = e.b;
    expected.at(w.offset + 1) = e.g;
    expected.at(w.offset + 2) = e.r;
  }
  EXPECT_EQ(run.rows, expected);
}

// Strides: width 1 -> 4, 2 -> 8, 3 -> 12, 4 -> 12, 5 -> 16, 6 -> 20.
INSTANTIATE_TEST_SUITE_P(
    Rle8, RleStreamTest,
    ::testing::Values(
        RleCase{"EncodedRun", false, 4, 3, {0x03, 0x05, 0x00, 0x00, 0x00, 0x01},
                {{0, 5}, {3, 5}, {6, 5}}},
        // After the odd run the padding byte is skipped, so 01 02 is a run of one pixel.
        RleCase{"AbsoluteOddSkipsPadding", false, 4, 3,
                {0x00, 0x03, 0x07, 0x08, 0x09, 0x00, 0x01, 0x02, 0x00, 0x01},
                {{0, 7}, {3, 8}, {6, 9}, {9, 2}}},
        RleCase{"AbsoluteEvenHasNoPadding", false, 4, 3,
                {0x00, 0x04, 0x07, 0x08, 0x09, 0x0A, 0x01, 0x02, 0x00, 0x01},
                {{0, 7}, {3, 8}, {6, 9}, {9, 10}, {12, 2}}},
        // Pixel 4 of row 1, then the start of row 2.
        RleCase{"DeltaThenEndOfLine", false, 6, 3,
                {0x00, 0x02, 0x04, 0x01, 0x01, 0x06, 0x00, 0x00, 0x01, 0x07, 0x00, 0x01},
                {{20 + 12, 6}, {40, 7}}},
        // Width 3: the fourth pixel lands in the row's padding, the fifth starts row 1.
        RleCase{"RunThroughPaddingIntoNextRow", false, 3, 2, {0x05, 0x09, 0x00, 0x01},
                {{0, 9}, {3, 9}, {6, 9}, {9, 9}, {12, 9}}},
        RleCase{"EndOfLineFromMidRow", false, 4, 3,
                {0x01, 0x01, 0x00, 0x00, 0x01, 0x02, 0x00, 0x01}, {{0, 1}, {12, 2}}},
        RleCase{"NothingAfterEndOfBitmap", false, 4, 3, {0x01, 0x01, 0x00, 0x01, 0x01, 0x02},
                {{0, 1}}},
        RleCase{"IndexZeroAndTopIndex", false, 4, 1, {0x01, 0x00, 0x01, 0xFF, 0x00, 0x01},
                {{0, 0}, {3, 255}}},
        // Streams that end with the file, without an end-of-bitmap code: what was decoded
        // stays.
        RleCase{"NoEndOfBitmap", false, 4, 3, {0x02, 0x03}, {{0, 3}, {3, 3}}},
        RleCase{"EndsInsideAbsoluteRun", false, 4, 3, {0x00, 0x05, 0x01, 0x02},
                {{0, 1}, {3, 2}}},
        RleCase{"EndsInsideDelta", false, 4, 3, {0x01, 0x04, 0x00, 0x02, 0x05}, {{0, 4}}},
        RleCase{"EndsAfterFirstByte", false, 4, 3, {0x01, 0x04, 0x03}, {{0, 4}}},
        RleCase{"EmptyStream", false, 4, 3, {}, {}},
        // Pixels beyond the area (4 x 2 bytes here) are dropped and decoding goes on: the
        // run's second pixel (bytes 3-5) fits, its third would not; row 1 then starts at 4.
        RleCase{"RunPastTheAreaThenEndOfLine", false, 1, 2,
                {0xFF, 0x03, 0x00, 0x00, 0x01, 0x04, 0x00, 0x01}, {{0, 3}, {3, 3}, {4, 4}}},
        // Width 4, one row: the fourth pixel ends at the area's last byte, the fifth is out.
        RleCase{"RunFillingTheAreaExactly", false, 4, 1, {0x05, 0x01, 0x00, 0x01},
                {{0, 1}, {3, 1}, {6, 1}, {9, 1}}},
        // Width 2, one row: the third pixel would end at byte 9 of an 8-byte area.
        RleCase{"PixelStraddlingTheAreaEnd", false, 2, 1, {0x03, 0x01, 0x00, 0x01},
                {{0, 1}, {3, 1}}},
        RleCase{"AbsoluteRunPastTheArea", false, 1, 1,
                {0x00, 0x04, 0x01, 0x02, 0x03, 0x04, 0x00, 0x01}, {{0, 1}}},
        // A delta far to the right leaves the row start where it was.
        RleCase{"DeltaPastTheAreaThenEndOfLine", false, 1, 3,
                {0x00, 0x02, 0xFF, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x02, 0x00, 0x01},
                {{4, 2}}},
        RleCase{"DeltaRowsPastTheArea", false, 1, 2,
                {0x00, 0x02, 0x00, 0x05, 0x01, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x01}, {}},
        RleCase{"EndOfLinesPastTheArea", false, 1, 2,
                {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x01}, {}}),
    [](const ::testing::TestParamInfo<RleCase>& param) { return param.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Rle4, RleStreamTest,
    ::testing::Values(
        RleCase{"EncodedRunHighHalfFirst", true, 5, 1, {0x05, 0x3A, 0x00, 0x01},
                {{0, 3}, {3, 10}, {6, 3}, {9, 10}, {12, 3}}},
        // Three bytes of indexes, then one padding byte: 01 FF is a run of one pixel of 15.
        RleCase{"AbsoluteOddByteCountSkipsPadding", true, 6, 1,
                {0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x01, 0xFF, 0x00, 0x01},
                {{0, 1}, {3, 2}, {6, 3}, {9, 4}, {12, 5}, {15, 15}}},
        // Two bytes of indexes, no padding; the low half of the last byte is ignored.
        RleCase{"AbsoluteEvenByteCountHasNoPadding", true, 6, 1,
                {0x00, 0x03, 0x12, 0x3F, 0x01, 0xEE, 0x00, 0x01},
                {{0, 1}, {3, 2}, {6, 3}, {9, 14}}},
        RleCase{"DeltaThenEndOfLine", true, 6, 3,
                {0x00, 0x02, 0x04, 0x01, 0x01, 0x60, 0x00, 0x00, 0x01, 0x70, 0x00, 0x01},
                {{20 + 12, 6}, {40, 7}}},
        RleCase{"RunThroughPaddingIntoNextRow", true, 3, 2, {0x05, 0x12, 0x00, 0x01},
                {{0, 1}, {3, 2}, {6, 1}, {9, 2}, {12, 1}}},
        RleCase{"EndsInsideAbsoluteRun", true, 4, 1, {0x00, 0x05, 0x12}, {{0, 1}, {3, 2}}},
        RleCase{"RunPastTheArea", true, 1, 1, {0xFF, 0x12, 0x00, 0x01}, {{0, 1}}}),
    [](const ::testing::TestParamInfo<RleCase>& param) { return param.param.name; });

// Colour table entry i is read at 14 + biSize + 4i, and only when all four of its bytes lie
// inside the file: here the file ends inside entry 3's reserved byte.
TEST(RleColorTable, EntryNotWhollyInsideTheFileIsBlack) {
  BmpHeader h;
  h.width = 4;
  h.height = 1;
  h.bitCount = 8;
  h.compression = 1;
  const std::vector<Rgb> palette = {{1, 2, 3}, {4, 5, 6}};
  // The stream itself forms entry 2 (bytes 62-65) and, with one more byte, the first three
  // bytes of entry 3 (66-68).
  const Bytes stream = {0x01, 0x02, 0x01, 0x03, 0x01, 0x01};
  Bytes file = MakeBmp(h, ColorTable(palette), stream);
  file.push_back(0x00);
  ASSERT_EQ(file.size(), 54u + 8 + 7);
  const DecodeRun run = RunDecoder(DecodeRle8, file);
  EXPECT_TRUE(run.filled);
  EXPECT_EQ(run.At(0, 0), (Rgb{0x01, 0x02, 0x01}));  // entry 2: the stream's own bytes
  EXPECT_EQ(run.At(1, 0), (Rgb{0, 0, 0}));           // entry 3 would end at byte 70
  EXPECT_EQ(run.At(2, 0), (Rgb{4, 5, 6}));
}

TEST(RleColorTable, TableBehindLargerInformationHeader) {
  BmpHeader h;
  h.width = 2;
  h.height = 1;
  h.bitCount = 8;
  h.compression = 1;
  h.infoSize = 124;
  const Bytes file = MakeBmp(h, ColorTable({{1, 2, 3}, {4, 5, 6}}), {0x01, 0x01, 0x00, 0x01});
  const DecodeRun run = RunDecoder(DecodeRle8, file);
  EXPECT_TRUE(run.filled);
  EXPECT_EQ(run.At(0, 0), (Rgb{4, 5, 6}));
}

// Many codes that only move the position: each costs constant work, and the offsets held at
// the area's end cannot wrap round into it.
TEST(RleHostile, LongStreamOfDeltasAndEndsOfLineWritesNothing) {
  Bytes stream;
  for (int i = 0; i < 200000; ++i) {
    stream.insert(stream.end(), {0x00, 0x02, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x01});
  }
  stream.insert(stream.end(), {0x00, 0x01});
  BmpHeader h;
  h.width = 7;
  h.height = 5;
  h.bitCount = 8;
  h.compression = 1;
  const DecodeRun run = RunDecoder(DecodeRle8, MakeBmp(h, ColorTable(DistinctPalette()), stream));
  EXPECT_TRUE(run.filled);
  // The first delta already leaves the area, and nothing brings the row start back.
  EXPECT_TRUE(run.AllZero());
}

}  // namespace
}  // namespace dedovezir::test
