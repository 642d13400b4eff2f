// The exact bytes of each format for small pictures, and the refusals at each limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer/printer_encoder.h"

namespace dedovezir::test {
namespace {

using printer::DotPlanes;
using printer::Encode;
using printer::Format;
using printer::Refusal;
using Bytes = std::vector<uint8_t>;

// Lets an expected stream be written as a fixed head, shared column data and a fixed tail.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Copies the characters without a closing zero byte, which no expected stream contains.
Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

// 10 x 2 dots: row 0 has dots 0 and 9, row 1 dot 1; padding bits set, which must not print.
const DotPlanes kSmall{10, 2, {0x80, 0x7F, 0x40, 0x3F}, {}};
// The same with dot 8 of row 1 in the second colour.
const DotPlanes kSmallTwo{10, 2, {0x80, 0x40, 0x40, 0x00}, {0x00, 0x00, 0x00, 0x80}};

TEST(PrinterStreamLayout, SmallPicturesInEveryFormat) {
  struct Case {
    const char* name;
    // A reference, so the rows share kSmall and kSmallTwo; both have static storage and outlive
    // the table.
    const DotPlanes& picture;
    Format format;
    Bytes expected;
  };
  // Column bytes of the 10 columns: column 0 top dot, column 1 second dot, column 9 top dot.
  const Bytes columns = {0x80, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0,    0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0};
  // The counts can be worked out by hand. Each plane is 2 bytes by 2 rows, so k = 4: graphics
  // state 10 + 4 = 14 for each plane, NV states 10 + 1 + 4 = 15 for one colour and 10 + 2 * (1 +
  // 4) = 20 for two. In the expected data 0x7F has become 0x40 and 0x3F has become 0x00, as only
  // the two high bits of the second byte are dots.
  const Case cases[] = {
      {"raster", kSmall, printer::FindFormat("escpos-raster"),
       {0x1D, 0x76, 0x30, 0x00, 2, 0, 2, 0, 0x80, 0x40, 0x40, 0x00}},
      {"column", kSmall, printer::FindFormat("escpos-column"),
       Concat({{0x1B, 0x33, 0x18, 0x1B, 0x2A, 0x21, 10, 0}, columns, {0x0A, 0x1B, 0x32}})},
      {"star line", kSmall, printer::FindFormat("star-line"),
       Concat({{0x1B, 0x30, 0x1B, 0x58, 10, 0}, columns, {0x0A, 0x0D, 0x1B, 0x7A, 0x01}})},
      {"graphics", kSmall, printer::FindFormat("escpos-graphics"),
       {0x1D, 0x28, 0x4C, 14, 0, 0x30, 0x70, 0x30, 1, 1, 49, 10, 0, 2, 0, 0x80, 0x40, 0x40, 0x00,
        0x1D, 0x28, 0x4C, 2, 0, 0x30, 0x32}},
      {"graphics, two colours", kSmallTwo, printer::FindFormat("escpos-graphics"),
       {0x1D, 0x28, 0x4C, 14, 0, 0x30, 0x70, 0x30, 1, 1, 49, 10, 0, 2, 0, 0x80, 0x40, 0x40, 0x00,
        0x1D, 0x28, 0x4C, 14, 0, 0x30, 0x70, 0x30, 1, 1, 50, 10, 0, 2, 0, 0x00, 0x00, 0x00, 0x80,
        0x1D, 0x28, 0x4C, 2, 0, 0x30, 0x32}},
      {"nv", kSmall, printer::FindFormat("escpos-nv"),
       {0x1D, 0x28, 0x4C, 15, 0, 0x30, 0x43, 0x30, 'L', '1', 1, 10, 0, 2, 0, 49, 0x80, 0x40, 0x40,
        0x00}},
      {"nv, two colours", kSmallTwo, printer::FindFormat("escpos-nv"),
       {0x1D, 0x28, 0x4C, 20, 0, 0x30, 0x43, 0x30, 'L', '1', 2, 10, 0, 2, 0, 49, 0x80, 0x40,
        0x40, 0x00, 50, 0x00, 0x00, 0x00, 0x80}},
      {"zpl", kSmall, printer::FindFormat("zpl"), Ascii("^XA^FO0,0^GFA,4,4,2,80404000^FS^XZ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the format is given, so these bytes also pin the defaults, among them the NV key 'L',
    // '1' and plain hexadecimal for ZPL.
    const printer::Encoded encoded = Encode(c.picture.View(), {c.format});
    ASSERT_TRUE(encoded) << encoded.message;
    EXPECT_EQ(encoded.bytes, c.expected);
  }
}

TEST(PrinterStreamLayout, NvKeyAndPrintCommand) {
  // Space (32) and tilde (126) are the lowest and highest key characters accepted. The key follows
  // five bytes of command head and three of function, hence offsets 8 and 9.
  const printer::Encoded defined = Encode(kSmall.View(), {printer::FindFormat("escpos-nv"), {' ', '~'}});
  ASSERT_TRUE(defined);
  EXPECT_EQ(defined.bytes[8], ' ');
  EXPECT_EQ(defined.bytes[9], '~');
  EXPECT_EQ(printer::NvPrintCommand({'A', '7'}).bytes,
            (Bytes{0x1D, 0x28, 0x4C, 6, 0, 0x30, 0x45, 'A', '7', 1, 1}));
  // 127 lies one above the highest key character and 31, in the next check, one below the lowest.
  // Both the print command and the definition must refuse.
  EXPECT_EQ(printer::NvPrintCommand({'A', 127}).refusal, Refusal::kBadKey);
  EXPECT_EQ(Encode(kSmall.View(), {printer::FindFormat("escpos-nv"), {31, 'A'}}).refusal, Refusal::kBadKey);
  // Covers lengths 0, 1 and 3 and a bad character in either place. The last literal is split
  // because "\x1FA" would be read as a single hexadecimal escape.
  for (const char* bad : {"", "A", "ABC", "A\x7F", "\x1F" "A"}) {
    EXPECT_FALSE(printer::ParseNvKey(bad)) << bad;
  }
  EXPECT_EQ(printer::ParseNvKey(" ~"), (printer::NvKey{' ', '~'}));
}

// Past 65535 parameter bytes a graphics or NV command takes GS 8 L and a 32-bit count.
TEST(PrinterStreamLayout, LargeCommandsUseTheLongCount) {
  // The heads are little-endian: 10 + 65280 = 65290 is 0xFF0A and gives 0A FF, while 10 + 65535 =
  // 65545 is 0x10009 and needs the four bytes 09 00 01 00. NV counts one more byte for the colour
  // code in front of its plane.
  struct Case {
    Format format;
    uint32_t height;
    Bytes head;
  };
  // 2040 dots are 255 bytes a row; 257 rows make k = 65535.
  const Case cases[] = {
      {printer::FindFormat("escpos-graphics"), 256, {0x1D, 0x28, 0x4C, 0x0A, 0xFF}},        // 10 + 65280
      {printer::FindFormat("escpos-graphics"), 257, {0x1D, 0x38, 0x4C, 0x09, 0x00, 0x01, 0x00}},  // 65545
      {printer::FindFormat("escpos-nv"), 256, {0x1D, 0x28, 0x4C, 0x0B, 0xFF}},             // 10 + 1 + 65280
      {printer::FindFormat("escpos-nv"), 257, {0x1D, 0x38, 0x4C, 0x0A, 0x00, 0x01, 0x00}},  // 65546
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format->name) + " " + std::to_string(c.height));
    const DotPlanes picture{2040, c.height, Bytes(255 * size_t{c.height}, 0xFF), {}};
    const printer::Encoded encoded = Encode(picture.View(), {c.format});
    ASSERT_TRUE(encoded) << encoded.message;
    // Only the command head is compared, since its form and count are what changes between 256 and
    // 257 rows.
    EXPECT_EQ(Bytes(encoded.bytes.begin(), encoded.bytes.begin() + c.head.size()), c.head);
  }
}

TEST(PrinterStreamLayout, RefusalsNameTheLimit) {
  struct Case {
    Format format;
    uint32_t width;
    uint32_t height;
    bool twoColor;
    Refusal refusal;
    const char* words;  // part of the message
  };
  // The size rows lie just past a limit, so a limit that moves by one shows up. The raster width
  // limit is 65535 bytes of 8 dots, 524280, so 524281 is the first width refused.
  const Case cases[] = {
      {printer::FindFormat("escpos-graphics"), 2048, 1, false, Refusal::kTooWide, "at most 2047 dots across"},
      {printer::FindFormat("escpos-nv"), 2048, 1, true, Refusal::kTooWide, "at most 2047 dots across"},
      {printer::FindFormat("escpos-nv"), 8, 1663, false, Refusal::kTooTall, "at most 1662 rows"},
      {printer::FindFormat("escpos-nv"), 8, 1663, true, Refusal::kTooTall, "at most 1662 rows"},
      {printer::FindFormat("escpos-raster"), 524281, 1, false, Refusal::kTooWide, "at most 524280 dots"},
      {printer::FindFormat("escpos-column"), 65536, 1, false, Refusal::kTooWide, "at most 65535 dots"},
      {printer::FindFormat("star-line"), 65536, 1, false, Refusal::kTooWide, "at most 65535 dots"},
      {printer::FindFormat("zpl"), 32001, 1, false, Refusal::kTooWide, "at most 32000 dots"},
      {printer::FindFormat("zpl"), 8, 32001, false, Refusal::kTooTall, "at most 32000 rows"},
      {printer::FindFormat("escpos-raster"), 8, 1, true, Refusal::kTwoColors, "escpos-raster prints one colour"},
      {printer::FindFormat("escpos-column"), 8, 1, true, Refusal::kTwoColors, "use escpos-graphics or escpos-nv"},
      {printer::FindFormat("star-line"), 8, 1, true, Refusal::kTwoColors, "prints one colour"},
      {printer::FindFormat("zpl"), 8, 1, true, Refusal::kTwoColors, "prints one colour"},
      {printer::FindFormat("zpl"), 0, 1, false, Refusal::kEmpty, "empty"},
      {printer::FindFormat("escpos-raster"), 1, 0, false, Refusal::kEmpty, "empty"},
  };
  for (const Case& c : cases) {
    // CheckFits needs only the measures, so limits of many thousand dots are tested without
    // building a picture.
    const printer::Encoded fits = printer::CheckFits(c.format, c.width, c.height, c.twoColor);
    SCOPED_TRACE(fits.message);
    EXPECT_EQ(fits.refusal, c.refusal);
    EXPECT_NE(fits.message.find(c.words), std::string::npos);
  }
  // The largest pictures pass.
  EXPECT_TRUE(printer::CheckFits(printer::FindFormat("escpos-graphics"), 2047, 100000, true));
  // The limits themselves must pass, in both directions at once. The graphics case above has
  // 100000 rows because that format splits its height into bands, whereas NV is held to one
  // definition.
  EXPECT_TRUE(printer::CheckFits(printer::FindFormat("escpos-nv"), 2047, 1662, true));
  EXPECT_TRUE(printer::CheckFits(printer::FindFormat("zpl"), 32000, 32000, false));
}

TEST(PrinterStreamLayout, EncodeRefusesShortPlanes) {
  // Nine dots take two bytes a row, so two rows need four bytes and three are too few.
  const DotPlanes shortFirst{9, 2, Bytes(3, 0), {}};
  EXPECT_EQ(Encode(shortFirst.View(), {printer::FindFormat("zpl")}).refusal, Refusal::kBadPlanes);
  // The first plane has its four bytes here, so the refusal can come only from the second.
  const DotPlanes shortSecond{9, 2, Bytes(4, 0), Bytes(3, 0)};
  EXPECT_EQ(Encode(shortSecond.View(), {printer::FindFormat("escpos-graphics")}).refusal, Refusal::kBadPlanes);
}

TEST(PrinterStreamLayout, FormatNames) {
  for (const printer::FormatRow& row : printer::Formats()) {
    const Format format = &row;
    // FindFormat must return the address of the table row itself, because a Format is compared as
    // a pointer.
    EXPECT_EQ(printer::FindFormat(format->name), format);
  }
  // Names match whole and in their exact case: neither the start of a name nor its upper-case form
  // finds a format.
  EXPECT_FALSE(printer::FindFormat("escpos"));
  EXPECT_FALSE(printer::FindFormat("ZPL"));
}

}  // namespace
}  // namespace dedovezir::test
