// Damaged and hostile sources through the loader: files cut at every length, run-length streams
// that leave the pixel area or the file, and indexes past a short colour table. Each is refused
// with 52 or decoded; none may read or write outside its block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/logo_api.h"
#include "bitmap/decoder_harness.h"
#include "bitmap/load_source.h"

namespace dedovezir::test {
namespace {

struct TruncationCase {
  std::string name;
  Bytes file;
  int32_t width;
  int32_t height;
  size_t shortest;  // the shortest length that decodes; every shorter one is refused with 52
};

Bytes Rle8File() {
  BmpHeader h;
  h.width = 8;
  h.height = 4;
  h.bitCount = 8;
  h.compression = 1;
  // Every kind of code: encoded, absolute (odd, padded), delta, end of line, end of bitmap.
  const Bytes stream = {0x03, 0x01, 0x00, 0x03, 0x02, 0x03, 0x04, 0x00, 0x00, 0x02, 0x01,
                        0x01, 0x02, 0x05, 0x00, 0x00, 0x08, 0x06, 0x00, 0x01};
  return MakeBmp(h, ColorTable(DistinctPalette(8)), stream);
}

Bytes Rle4File() {
  BmpHeader h;
  h.width = 8;
  h.height = 4;
  h.bitCount = 4;
  h.compression = 2;
  const Bytes stream = {0x03, 0x12, 0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x00, 0x02, 0x01,
                        0x01, 0x02, 0x56, 0x00, 0x00, 0x08, 0x76, 0x00, 0x01};
  return MakeBmp(h, ColorTable(DistinctPalette(8)), stream);
}

// 5 x 3 with stored 5-6-5 masks: rows of stride 12 from byte 66, the last needing 10 bytes.
Bytes BitFields16File() {
  BmpHeader h;
  h.width = 5;
  h.height = 3;
  h.bitCount = 16;
  h.compression = 3;
  const Bytes masks = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0x00, 0, 0};
  Bytes rows(36);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 29 + 3);
  return MakeBmp(h, masks, rows);
}

// 10 x 3: rows of stride 4 from byte 62, the last needing 2 bytes.
Bytes Palette1File() {
  BmpHeader h;
  h.width = 10;
  h.height = 3;
  h.bitCount = 1;
  return MakeBmp(h, ColorTable({{1, 2, 3}, {4, 5, 6}}),
                 {0xA5, 0xC0, 0, 0, 0x5A, 0x40, 0, 0, 0xFF, 0xC0, 0, 0});
}

class TruncatedFileTest : public ::testing::TestWithParam<TruncationCase> {
 protected:
  TempDir dir;
};

TEST_P(TruncatedFileTest, EveryLengthIsRefusedOrDecoded) {
  const TruncationCase& c = GetParam();
  for (size_t length = 0; length <= c.file.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    const Loaded loaded = LoadSourceBytes(dir, Bytes(c.file.begin(), c.file.begin() + length));
    if (length < c.shortest) {
      EXPECT_EQ(loaded.status, LOGOIMG_ERR_FORMAT);
    } else {
      ExpectBuiltImageOfSize(loaded, c.width, c.height);
    }
  }
}

// A run-length file decodes as soon as its headers are whole: the colour table and the stream
// simply end with the file.
INSTANTIATE_TEST_SUITE_P(
    Files, TruncatedFileTest,
    ::testing::Values(TruncationCase{"Rle8", Rle8File(), 8, 4, 54},
                      TruncationCase{"Rle4", Rle4File(), 8, 4, 54},
                      TruncationCase{"BitFields16", BitFields16File(), 5, 3, 66 + 12 * 2 + 10},
                      TruncationCase{"Palette1", Palette1File(), 10, 3, 62 + 4 * 2 + 2}),
    [](const ::testing::TestParamInfo<TruncationCase>& param) { return param.param.name; });

// Streams that run past the pixel area or the file still decode; the first pixel shows what
// came before the damage.
struct StreamCase {
  std::string name;
  Bytes stream;
};

class HostileStreamTest : public ::testing::TestWithParam<StreamCase> {
 protected:
  TempDir dir;
};

TEST_P(HostileStreamTest, DecodesWithinTheArea) {
  const std::vector<Rgb> palette = DistinctPalette();
  for (const bool fourBit : {false, true}) {
    BmpHeader h;
    h.width = 3;
    h.height = 2;
    h.bitCount = fourBit ? 4 : 8;
    h.compression = fourBit ? 2 : 1;
    Bytes stream = {0x01, 0x11};  // one pixel of index 0x11 (1 in 4 bits) first
    stream.insert(stream.end(), GetParam().stream.begin(), GetParam().stream.end());
    const Loaded loaded = LoadSourceBytes(
        dir, MakeBmp(h, ColorTable(fourBit ? DistinctPalette(16) : palette), stream));
    ExpectBuiltImageOfSize(loaded, 3, 2);
    EXPECT_EQ(PixelAt(loaded.image, 0, 0), palette.at(fourBit ? 1 : 0x11));
  }
}

Bytes Repeat(const Bytes& code, size_t times) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), code.begin(), code.end());
  return out;
}

// Absolute runs of 255 pixels, each with 256 bytes after its escape.
Bytes LongAbsoluteRuns(size_t times) {
  Bytes run = {0x00, 0xFF};
  run.resize(2 + 256, 0x33);
  return Repeat(run, times);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, HostileStreamTest,
    ::testing::Values(StreamCase{"RunsPastTheArea", Repeat({0xFF, 0x22}, 5000)},
                      StreamCase{"AbsoluteRunsPastTheArea", LongAbsoluteRuns(100)},
                      StreamCase{"DeltasPastTheArea",
                                 Repeat({0x00, 0x02, 0xFF, 0xFF, 0x01, 0x44}, 5000)},
                      StreamCase{"EndOfLinesPastTheArea", Repeat({0x00, 0x00, 0x02, 0x55}, 5000)},
                      StreamCase{"NoEndOfBitmap", {0x02, 0x66, 0x00, 0x00, 0x03, 0x77}},
                      StreamCase{"CutInsideAbsoluteRun", {0x00, 0xFF, 0x01, 0x02, 0x03}},
                      StreamCase{"CutInsideDelta", {0x00, 0x02, 0x01}},
                      StreamCase{"CutAfterEscape", {0x00}}),
    [](const ::testing::TestParamInfo<StreamCase>& param) { return param.param.name; });

// Indexes whose four colour table bytes are not all inside the file decode as black; those
// that reach into the pixel rows take those bytes, as the table is not limited by its count.
TEST(ShortColorTable, IndexesPastTheFileAreBlack) {
  TempDir dir;
  BmpHeader h;
  h.width = 4;
  h.height = 1;
  h.bitCount = 4;
  // One entry at 54, the row at 58 (entry 1), nothing from 62 (entries 2 to 15).
  const Bytes row = {0x01, 0x2F, 0x00, 0x00};
  const Loaded loaded = LoadSourceBytes(dir, MakeBmp(h, ColorTable({{9, 8, 7}}), row));
  ExpectBuiltImageOfSize(loaded, 4, 1);
  EXPECT_EQ(PixelAt(loaded.image, 0, 0), (Rgb{9, 8, 7}));
  EXPECT_EQ(PixelAt(loaded.image, 1, 0), (Rgb{0x01, 0x2F, 0x00}));
  EXPECT_EQ(PixelAt(loaded.image, 2, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(loaded.image, 3, 0), (Rgb{0, 0, 0}));
}

TEST(ShortColorTable, Rle8IndexesPastTheFileAreBlack) {
  TempDir dir;
  BmpHeader h;
  h.width = 3;
  h.height = 1;
  h.bitCount = 8;
  h.compression = 1;
  const Bytes stream = {0x01, 0x00, 0x01, 0xC8, 0x01, 0x01, 0x00, 0x01};
  const Loaded loaded =
      LoadSourceBytes(dir, MakeBmp(h, ColorTable({{9, 8, 7}, {6, 5, 4}}), stream));
  ExpectBuiltImageOfSize(loaded, 3, 1);
  EXPECT_EQ(PixelAt(loaded.image, 0, 0), (Rgb{9, 8, 7}));
  EXPECT_EQ(PixelAt(loaded.image, 1, 0), (Rgb{0, 0, 0}));  // index 200
  EXPECT_EQ(PixelAt(loaded.image, 2, 0), (Rgb{6, 5, 4}));
}

}  // namespace
}  // namespace dedovezir::test
