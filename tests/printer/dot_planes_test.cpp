// Dot planes from the library's images: the two logo bitmap forms and 24-bit images.
#include "printer/dot_planes.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/bmp_builder.h"

namespace dedovezir::test {
namespace {

const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};
const Rgb kRed{0, 0, 255};
const Rgb kBlue{255, 0, 0};
// The low byte of a colour value matches the third member of Rgb: kRed {0, 0, 255} goes with
// 0x0000FF and kBlue {255, 0, 0} with 0xFF0000.
constexpr uint32_t kRedValue = 0x0000FF;

// Stored rows are bottom-up; planes are top-down.
TEST(PrinterDotPlanes, OneBitLogoBitmap) {
  // 10 x 2; bottom stored row: pixel 0 print colour; top row: pixels 1 and 9.
  BmpHeader header;
  header.width = 10;
  header.height = 2;
  header.bitCount = 1;
  // A clear bit is table entry 0, the print colour, so planes hold the bits inverted: 0xBF becomes
  // 0x40 and 0x7F becomes 0x80. Ten pixels take two bytes and BMP pads each row to four. The
  // unused bits of the second byte are set here and must come out as 0.
  const Bytes file = MakeBmp(header, ColorTable({kRed, kWhite}),
                             {0x7F, 0xFF, 0, 0, 0xBF, 0xBF, 0, 0});
  const printer::Planes planes = printer::PlanesFromLogoBitmap(file);
  ASSERT_TRUE(planes) << planes.error;
  EXPECT_EQ(planes.planes.width, 10u);
  EXPECT_EQ(planes.planes.height, 2u);
  EXPECT_EQ(planes.planes.first, (Bytes{0x40, 0x40, 0x80, 0x00}));
  // No second plane, although the one print colour is red: one bit a pixel means one colour.
  EXPECT_TRUE(planes.planes.second.empty());
}

// Index 0 goes to the first plane, 1 to the second, and 2 is white. The top row 2, 0, 1 gives 0x40
// and 0x20, the bottom row 0, 1, 2 gives 0x80 and 0x40.
TEST(PrinterDotPlanes, EightBitLogoBitmapKeepsItsSecondPlane) {
  BmpHeader header;
  header.width = 3;
  header.height = 2;
  header.bitCount = 8;
  header.clrUsed = 3;
  const Bytes table = ColorTable({kBlack, kRed, kWhite});
  // Bottom row: dark, light, white; top row: white, dark, light.
  const printer::Planes planes =
      printer::PlanesFromLogoBitmap(MakeBmp(header, table, {0, 1, 2, 0, 2, 0, 1, 0}));
  ASSERT_TRUE(planes) << planes.error;
  EXPECT_EQ(planes.planes.first, (Bytes{0x40, 0x80}));
  EXPECT_EQ(planes.planes.second, (Bytes{0x20, 0x40}));
  // All white, yet a two-colour picture.
  const printer::Planes white =
      printer::PlanesFromLogoBitmap(MakeBmp(header, table, {2, 2, 2, 0, 2, 2, 2, 0}));
  ASSERT_TRUE(white);
  // Zeros, not an empty plane: an empty second plane would say that the picture has one colour.
  EXPECT_EQ(white.planes.second, (Bytes{0, 0}));
}

TEST(PrinterDotPlanes, DamagedLogoBitmapsAreRefused) {
  BmpHeader header;
  header.width = 9;
  header.height = 4;
  header.bitCount = 1;
  const Bytes table = ColorTable({kBlack, kWhite});
  // Nine pixels need two bytes, padded to four, so four rows take 16 bytes. This file must be
  // accepted first, or the refusals below would prove nothing.
  const Bytes good = MakeBmp(header, table, Bytes(16, 0));
  ASSERT_TRUE(printer::PlanesFromLogoBitmap(good));
  Bytes shortRows = good;
  shortRows.pop_back();
  BmpHeader deep = header;
  deep.bitCount = 24;
  BmpHeader topDown = header;
  topDown.height = -4;
  // 53 bytes is one short of the 14 + 40 of the headers. The 24-bit file has 128 bytes where 4 x
  // 28 = 112 would do, so it is refused for its depth and not its length; the top-down one also
  // has all its rows.
  for (const Bytes& bad : {Bytes(good.begin(), good.begin() + 53), shortRows,
                           MakeBmp(deep, {}, Bytes(128, 0)), MakeBmp(topDown, table, Bytes(16, 0))}) {
    EXPECT_FALSE(printer::PlanesFromLogoBitmap(bad));
  }
  Bytes farRows = good;
  // The low byte of the offset becomes 255, while the file has only 54 + 8 + 16 = 78 bytes.
  farRows[10] = 0xFF;  // bfOffBits past the end
  EXPECT_FALSE(printer::PlanesFromLogoBitmap(farRows));
}

TEST(PrinterDotPlanes, Rgb24WhitePrintsNothingAndTheSecondColourHasItsPlane) {
  // Bottom row: white, red, black, blue; top row: red, white, white, white.
  const Bytes image = Make24(4, 2, [](int32_t x, int32_t y) {
    const Rgb bottom[] = {kWhite, kRed, kBlack, kBlue};
    const Rgb top[] = {kRed, kWhite, kWhite, kWhite};
    // Row 0 is the bottom one here, while planes begin with the top row. In the one-colour case
    // the top gives 0x80 for its red pixel and the bottom 0x70 for pixels 1 to 3.
    return y == 0 ? bottom[x] : top[x];
  });
  // Red and white alone.
  const Bytes redOnly = Make24(4, 1, [](int32_t x, int32_t) { return x == 2 ? kRed : kWhite; });
  struct Case {
    const char* name;
    // A reference, so both images must outlive the table.
    const Bytes& image;
    std::optional<uint32_t> second;
    bool twoColor;
    Bytes first;
    Bytes secondPlane;
  };
  // Without the flag, a second plane is made only if the second colour and another printing colour
  // are both present. Red alone then prints as the first colour, 0x20 for pixel 2. With the flag
  // the plane is there in any case, and the same pixel moves to it.
  const Case cases[] = {
      {"one colour", image, std::nullopt, false, {0x80, 0x70}, {}},
      {"red second", image, kRedValue, false, {0x00, 0x30}, {0x80, 0x40}},
      {"blue second", image, 0xFF0000, false, {0x80, 0x60}, {0x00, 0x10}},
      {"green second, not present", image, 0x00FF00, false, {0x80, 0x70}, {}},
      {"green second, the table says two", image, 0x00FF00, true, {0x80, 0x70}, {0x00, 0x00}},
      {"top byte ignored", image, 0xAB0000FF, false, {0x00, 0x30}, {0x80, 0x40}},
      {"red alone is one colour", redOnly, kRedValue, false, {0x20}, {}},
      {"red alone, the table says two", redOnly, kRedValue, true, {0x00}, {0x20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const printer::Planes planes = printer::PlanesFromRgb24(c.image, c.second, c.twoColor);
    ASSERT_TRUE(planes) << planes.error;
    EXPECT_EQ(planes.planes.first, c.first);
    EXPECT_EQ(planes.planes.second, c.secondPlane);
  }
  // Four pixels of 3 bytes fill a row of 12 without padding, so the byte cut off belongs to a
  // pixel.
  Bytes cut = image;
  cut.pop_back();
  EXPECT_FALSE(printer::PlanesFromRgb24(cut, std::nullopt, false));
}

TEST(PrinterDotPlanes, ColorTableIsTwoColor) {
  BmpHeader header;
  header.width = 1;
  header.height = 1;
  header.bitCount = 8;
  header.clrUsed = 3;
  // The pixel is index 0 in every case of the table, so the answers can differ only through the
  // header, the colour table and the colour asked for.
  const Bytes pixel = {0, 0, 0, 0};
  struct Case {
    const char* name;
    BmpHeader header;
    std::vector<Rgb> table;
    uint32_t color;
    bool twoColor;
  };
  BmpHeader oneBit = header;
  oneBit.bitCount = 1;
  // With 0 in biClrUsed, a 1-bit file has its full two entries.
  oneBit.clrUsed = 0;
  BmpHeader fourEntries = header;
  // Uses the same four colours as the case before it: red is the fourth entry, left out by a count
  // of 3 and included by 4.
  fourEntries.clrUsed = 4;
  const Case cases[] = {
      {"two-colour logo", header, {kBlack, kRed, kWhite}, kRedValue, true},
      {"two-colour logo, other colour", header, {kBlack, kRed, kWhite}, 0xFF0000, false},
      {"one-colour red logo", oneBit, {kRed, kWhite}, kRedValue, false},
      {"beyond biClrUsed", header, {kBlack, kWhite, kBlue, kRed}, kRedValue, false},
      {"within biClrUsed", fourEntries, {kBlack, kWhite, kBlue, kRed}, kRedValue, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printer::ColorTableIsTwoColor(MakeBmp(c.header, ColorTable(c.table), pixel), c.color),
              c.twoColor)
        << c.name;
  }
  // Pixel bytes past the table are not entries, whatever they hold.
  header.clrUsed = 0;
  // For 8 bits a biClrUsed of 0 means 256 entries, but only one is stored. Read as an entry, the
  // pixel bytes 0, 0, 255, 0 would be red.
  EXPECT_FALSE(printer::ColorTableIsTwoColor(MakeBmp(header, ColorTable({kBlack}), {0, 0, 255, 0}),
                                             kRedValue));
  // A 24-bit file has no table.
  EXPECT_FALSE(printer::ColorTableIsTwoColor(
      Make24(2, 1, [](int32_t x, int32_t) { return x == 0 ? kRed : kBlack; }), kRedValue));
}

}  // namespace
}  // namespace dedovezir::test
