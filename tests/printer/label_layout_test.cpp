// The exact bytes of the label languages, Star raster mode and each printer option for small
// pictures, and the refusal of every option outside its range or its formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "printer/printer_encoder.h"
#include "printer/stream_writers.h"

namespace dedovezir::test {
namespace {

using printer::DotPlanes;
using printer::Encode;
using printer::EncodeOptions;
using printer::Refusal;
using Bytes = std::vector<uint8_t>;
using OptionTexts = std::vector<std::pair<const char*, const char*>>;

// Takes the characters without a terminating zero, so the parts can be joined with binary rows.
Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The options of `format` as front ends name them; every value valid.
EncodeOptions Options(const char* format, const OptionTexts& texts = {}) {
  // Goes through SetOption, the same path as text from a front end, so these tests cover parsing
  // as well. The name has to be a known one, because the result of FindOption is dereferenced
  // directly. A value that is not accepted fails the test with EXPECT, since ASSERT cannot be used
  // in a function that returns a value.
  EncodeOptions options;
  options.format = printer::FindFormat(format);
  for (const auto& [name, value] : texts) {
    EXPECT_EQ(printer::SetOption(options, *printer::FindOption(name), value), "") << name;
  }
  return options;
}

// 10 x 2 dots: row 0 has dots 0 and 9, row 1 dot 1; padding bits set, which must not print.
const DotPlanes kSmall{10, 2, {0x80, 0x7F, 0x40, 0x3F}, {}};
// Its rows as the languages in which a 0 bit prints take them: the padding bits 1.
const Bytes kFlipped = {0x7F, 0xBF, 0xBF, 0xFF};
// The rows with their padding cleared, for languages in which a 1 bit prints: 0x7F keeps only dot
// 9 and becomes 0x40, and 0x3F keeps nothing and becomes 0x00. kFlipped is the complement of these
// four bytes.
const Bytes kRows = {0x80, 0x40, 0x40, 0x00};

TEST(PrinterLabelLayout, SmallPictureInEveryNewFormatAndOption) {
  struct Case {
    const char* format;
    OptionTexts options;
    Bytes expected;
  };
  // The numbers follow from 10 x 2 dots, which make 2 bytes a row and 4 in all, hence 4,4,2 in
  // zpl. In star-raster each row has its own 0x62 and a byte count, low byte first. At 300 dpi 10
  // dots are 0.847 mm and 2 dots 0.169 mm, which round up to 0.9 and 0.2. With band-rows 1 the two
  // rows become two complete raster commands, each one row high.
  const Case cases[] = {
      {"star-raster", {},
       {0x1B, 0x2A, 0x72, 0x41, 0x62, 2, 0, 0x80, 0x40, 0x62, 2, 0, 0x40, 0x00, 0x1B, 0x2A,
        0x72, 0x42}},
      // 10 dots at 203 dpi are 1.25 mm, 2 dots 0.25 mm: rounded up to a tenth.
      {"tspl", {},
       Concat({Ascii("SIZE 1.3 mm,0.3 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 0,0,2,2,0,"), kFlipped,
               Ascii("\r\nPRINT 1\r\n")})},
      {"tspl", {{"dpi", "300"}},
       Concat({Ascii("SIZE 0.9 mm,0.2 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 0,0,2,2,0,"), kFlipped,
               Ascii("\r\nPRINT 1\r\n")})},
      {"tspl", {{"fragment", "on"}}, Concat({Ascii("BITMAP 0,0,2,2,0,"), kFlipped, Ascii("\r\n")})},
      {"epl2", {}, Concat({Ascii("N\nq10\nGW0,0,2,2,"), kFlipped, Ascii("\nP1\n")})},
      {"epl2", {{"fragment", "on"}}, Concat({Ascii("GW0,0,2,2,"), kFlipped, Ascii("\n")})},
      {"cpcl", {}, Ascii("! 0 203 203 2 1\r\nEG 2 2 0 0 80404000\r\nPRINT\r\n")},
      {"cpcl", {{"cpcl-form", "binary"}, {"dpi", "300"}},
       Concat({Ascii("! 0 300 300 2 1\r\nCG 2 2 0 0 "), kRows, Ascii("\r\nPRINT\r\n")})},
      {"cpcl", {{"fragment", "on"}}, Ascii("EG 2 2 0 0 80404000\r\n")},
      {"cpcl", {{"fragment", "on"}, {"cpcl-form", "binary"}},
       Concat({Ascii("CG 2 2 0 0 "), kRows, Ascii("\r\n")})},
      // The default zpl stream is what it always was.
      {"zpl", {}, Ascii("^XA^FO0,0^GFA,4,4,2,80404000^FS^XZ")},
      {"zpl", {{"compression", "none"}, {"fragment", "off"}, {"label-size", "off"}},
       Ascii("^XA^FO0,0^GFA,4,4,2,80404000^FS^XZ")},
      {"zpl", {{"label-size", "on"}}, Ascii("^XA^PW10^LL2^FO0,0^GFA,4,4,2,80404000^FS^XZ")},
      {"zpl", {{"fragment", "on"}}, Ascii("^GFA,4,4,2,80404000^FS")},
      // Row 0 "8040" ends in a 0: the rest of the row white; row 1 "4000" likewise.
      {"zpl", {{"compression", "acs"}}, Ascii("^XA^FO0,0^GFA,4,4,2,804,4,^FS^XZ")},
      {"zpl", {{"graphic-name", "LOGO"}}, Ascii("~DGR:LOGO.GRF,4,2,80404000")},
      {"zpl", {{"graphic-name", "E:LOGO.GRF"}, {"compression", "acs"}},
       Ascii("~DGE:LOGO.GRF,4,2,804,4,")},
      {"escpos-raster", {{"band-rows", "1"}},
       {0x1D, 0x76, 0x30, 0x00, 2, 0, 1, 0, 0x80, 0x40, 0x1D, 0x76, 0x30, 0x00, 2, 0, 1, 0, 0x40,
        0x00}},
  };
  for (const Case& c : cases) {
    const EncodeOptions options = Options(c.format, c.options);
    SCOPED_TRACE(c.format + std::to_string(c.options.size()));
    const printer::Encoded encoded = Encode(kSmall.View(), options);
    ASSERT_TRUE(encoded) << encoded.message;
    // Compared as strings so that a mismatch is shown as readable text, not as a list of numbers.
    EXPECT_EQ(std::string(encoded.bytes.begin(), encoded.bytes.end()),
              std::string(c.expected.begin(), c.expected.end()));
    // Exact, but for ACS, whose size is bounded by the hexadecimal digits.
    const uint64_t size = options.format->streamSize(kSmall.View(), options);
    if (options.compression == printer::ZplCompression::kNone) {
      EXPECT_EQ(encoded.bytes.size(), size);
    } else {
      EXPECT_LE(encoded.bytes.size(), size);
    }
  }
}

// ACS counts: z is 400, g-y the twenties, G-Y the ones; ',' and '!' end a row, ':' repeats it.
TEST(PrinterLabelLayout, AcsRunLengths) {
  // More than 400 digits are needed for the count z to appear at all.
  const uint32_t width = 205 * 8;  // 410 digits a row
  // All rows start white, so row 0, which is left alone, becomes a single ','.
  std::vector<Bytes> rows(6, Bytes(205, 0));
  rows[1].assign(205, 0xFF);                      // all black: !
  rows[2] = rows[1];                              // the row above: :
  rows[3][0] = 0x80;                              // 8 then white: 8,
  rows[4][204] = 0x01;                            // 409 zeros, then 1: zO01
  for (int i = 0; i < 22; ++i) rows[5][i] = 0xFF;  // 44 F, then F0 and white: hKF,
  // The first digit of 0xF0 extends the run of 44 to 45 F, which is h (40) and K (5); the zeros
  // after it reach the end of the row and become ','.
  rows[5][22] = 0xF0;
  DotPlanes picture{width, 6, {}, {}};
  for (const Bytes& row : rows) picture.first.insert(picture.first.end(), row.begin(), row.end());
  const printer::Encoded encoded = Encode(picture.View(), Options("zpl", {{"compression", "acs"}}));
  ASSERT_TRUE(encoded) << encoded.message;
  // Split by row the data reads ',' '!' ':' '8,' 'zO01' 'hKF,'. Row 4 has no end mark because 409
  // zeros (z is 400, O is 9) and the 1 fill its 410 digits exactly. The header still counts plain
  // bytes, 6 x 205 = 1230, however short the compressed text is.
  EXPECT_EQ(std::string(encoded.bytes.begin(), encoded.bytes.end()),
            "^XA^FO0,0^GFA,1230,1230,205,,!:8,zO01hKF,^FS^XZ");
}

TEST(PrinterLabelLayout, Z64IsDeflatedBase64WithTheCrcOfItsText) {
  // CRC-16 with polynomial 0x1021 from 0 of "123456789".
  const std::string check = "123456789";
  // The known check value pins Crc16 first, because the end of this test uses the same function to
  // work out the checksum it expects. It stands before the skip, so it also runs in a build
  // without zlib.
  EXPECT_EQ(printer::Crc16({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0x31C3);
  if (!printer::HasZ64()) GTEST_SKIP() << "no zlib in this build";
  const printer::Encoded encoded = Encode(kSmall.View(), Options("zpl", {{"compression", "z64"}}));
  ASSERT_TRUE(encoded) << encoded.message;
  const std::string text(encoded.bytes.begin(), encoded.bytes.end());
  // Searching backwards from position 0 makes this a test for a prefix. The final e is the top six
  // bits of 0x78, which are 30, in base64. The other bytes are not fixed, as they depend on how
  // zlib compresses.
  ASSERT_EQ(text.rfind("^XA^FO0,0^GFA,4,4,2,:Z64:e", 0), 0u) << text;  // zlib's header 78
  // Counted from the end: 6 characters of ^FS^XZ, and the 4 digits of the checksum before them.
  // The character before those must be the colon that closes the base64 text.
  const size_t crcAt = text.size() - 6 - 4;
  EXPECT_EQ(text[crcAt - 1], ':');
  // The prefix up to and including :Z64: is 25 characters long, so the base64 text starts there
  // and stops before the closing colon. The checksum covers this text, not the bytes it stands
  // for.
  const std::string base64 = text.substr(25, crcAt - 1 - 25);
  // Room for four digits and the terminating zero. %04X keeps leading zeros and writes capitals,
  // both of which the comparison below depends on.
  char crc[5];
  std::snprintf(crc, sizeof crc, "%04X",
                printer::Crc16({reinterpret_cast<const uint8_t*>(base64.data()), base64.size()}));
  EXPECT_EQ(text.substr(crcAt, 4), crc);
  EXPECT_EQ(text.substr(text.size() - 6), "^FS^XZ");
}

TEST(PrinterLabelLayout, StoredGraphicLabel) {
  // The label recalls a graphic by the full name under which it was stored, so LOGO has to be
  // completed to R:LOGO.GRF in the same way as when storing.
  const printer::Encoded label = printer::StoredGraphicLabel(Options("zpl", {{"graphic-name", "LOGO"}}));
  EXPECT_EQ(std::string(label.bytes.begin(), label.bytes.end()),
            "^XA^FO0,0^XGR:LOGO.GRF,1,1^FS^XZ");
  // As a fragment only the recall field is left: the label's start and end and the field origin
  // are for the surrounding label to supply.
  const printer::Encoded field = printer::StoredGraphicLabel(
      Options("zpl", {{"graphic-name", "B:X1.GRF"}, {"fragment", "on"}}));
  EXPECT_EQ(std::string(field.bytes.begin(), field.bytes.end()), "^XGB:X1.GRF,1,1^FS");
  struct Bad {
    EncodeOptions options;
    const char* words;
  };
  // In turn: no name to recall, two options that describe a graphic or label being made and not
  // one being recalled, and a format other than zpl.
  const Bad bad[] = {
      {Options("zpl"), "graphic-name is needed"},
      {Options("zpl", {{"graphic-name", "LOGO"}, {"compression", "acs"}}), "graphic-name and fragment only"},
      {Options("zpl", {{"graphic-name", "LOGO"}, {"label-size", "on"}}), "graphic-name and fragment only"},
      {Options("tspl"), "printed by zpl labels"},
  };
  for (const Bad& b : bad) {
    const printer::Encoded refused = printer::StoredGraphicLabel(b.options);
    EXPECT_EQ(refused.refusal, Refusal::kBadOption);
    EXPECT_NE(refused.message.find(b.words), std::string::npos) << refused.message;
  }
}

TEST(PrinterLabelLayout, GraphicNames) {
  // A missing drive becomes R: and a missing extension .GRF, while letters keep their case.
  // logo1234 has the full 8 characters allowed.
  const std::pair<const char*, const char*> good[] = {
      {"LOGO", "R:LOGO.GRF"},         {"LOGO.GRF", "R:LOGO.GRF"},   {"E:LOGO", "E:LOGO.GRF"},
      {"A:logo1234.GRF", "A:logo1234.GRF"}, {"1", "R:1.GRF"},
  };
  for (const auto& [text, name] : good) EXPECT_EQ(printer::ParseGraphicName(text), name) << text;
  // These cover an empty name with and without its drive or extension, 9 characters, a hyphen and
  // a space, an unknown drive, a wrong, lower-case or doubled extension, and a letter outside
  // ASCII, which arrives as two bytes.
  for (const char* bad : {"", ".GRF", "R:", "LOGO12345", "LO-GO", "LO GO", "Z:LOGO", "LOGO.PNG",
                          "LOGO.grf", "R:LOGO.GRF.GRF", "\xC3\x84"}) {
    EXPECT_FALSE(printer::ParseGraphicName(bad)) << bad;
  }
}

// Option texts outside their values, in words that name the values taken.
TEST(PrinterLabelLayout, OptionTextsOutsideTheirValues) {
  // Numbers are tried just outside their range (0 and 256, 99 and 601), and must be the whole
  // text, so 12x is no 12. Choices are matched with their case: ACS is not acs.
  const std::pair<const char*, const char*> cases[] = {
      {"band-rows", "0"},  {"band-rows", "256"},  {"band-rows", "12x"}, {"band-rows", ""},
      {"band-rows", "-1"}, {"dpi", "99"},         {"dpi", "601"},       {"compression", "ACS"},
      {"compression", "zip"}, {"fragment", "yes"}, {"cpcl-form", "eg"}, {"graphic-name", "LOGO12345"},
  };
  for (const auto& [name, text] : cases) {
    // No format is set: the check of a value's text does not depend on one. Whether a format takes
    // the option is checked elsewhere.
    EncodeOptions options;
    const std::string words = printer::SetOption(options, *printer::FindOption(name), text);
    EXPECT_NE(words.find(name), std::string::npos) << words;
    // The refused text is quoted as given, even when it is empty, where the message has to hold
    // just the two quotes.
    EXPECT_NE(words.find(std::string("'") + text + "'"), std::string::npos) << words;
  }
  EncodeOptions options;
  EXPECT_NE(printer::SetOption(options, *printer::FindOption("band-rows"), "0").find("1 to 255"),
            std::string::npos);
  EXPECT_NE(printer::SetOption(options, *printer::FindOption("compression"), "x").find("none, acs or z64"),
            std::string::npos);
}

// Encode refuses options outside their range, for a format that does not take them, or at
// odds with each other, before anything is made.
TEST(PrinterLabelLayout, EncodeRefusesBadOptions) {
  struct Case {
    const char* name;
    EncodeOptions options;
    const char* words;
  };
  // Starts from valid options and then changes fields behind SetOption's back, so the refusal has
  // to come from Encode's own checks and not from the parsing of texts.
  auto with = [](const char* format, auto change) {
    EncodeOptions options = Options(format);
    change(options);
    return options;
  };
  // The graphicName field must already hold the full form that ParseGraphicName returns, so a bare
  // LOGO is refused here although it is valid as an option text. Some cases combine values that
  // are fine alone, such as a stored graphic with fragment, or fragment with label-size.
  const Case cases[] = {
      {"band rows 0", with("escpos-raster", [](EncodeOptions& o) { o.bandRows = 0; }),
       "band-rows is a number from 1 to 255, not 0"},
      {"band rows 256", with("escpos-raster", [](EncodeOptions& o) { o.bandRows = 256; }),
       "band-rows is a number from 1 to 255, not 256"},
      {"band rows for zpl", with("zpl", [](EncodeOptions& o) { o.bandRows = 100; }),
       "zpl takes no band-rows option (it takes compression, graphic-name, fragment, label-size or "
       "align)"},
      {"compression for tspl",
       with("tspl", [](EncodeOptions& o) { o.compression = printer::ZplCompression::kAcs; }),
       "tspl takes no compression option (it takes dpi, fragment or align)"},
      {"compression for star-raster",
       with("star-raster", [](EncodeOptions& o) { o.compression = printer::ZplCompression::kZ64; }),
       "star-raster takes no compression option (it takes align)"},
      {"dpi 99", with("cpcl", [](EncodeOptions& o) { o.dpi = 99; }), "dpi is a number from 100 to 600"},
      {"bad name", with("zpl", [](EncodeOptions& o) { o.graphicName = "R:TOOLONGNAME.GRF"; }),
       "graphic-name must be 1 to 8 letters or digits"},
      {"name unparsed", with("zpl", [](EncodeOptions& o) { o.graphicName = "LOGO"; }),
       "graphic-name must be"},
      {"stored fragment",
       with("zpl", [](EncodeOptions& o) { o.graphicName = "R:LOGO.GRF"; o.fragment = true; }),
       "give fragment to the label that prints the stored graphic"},
      {"fragment and size", with("zpl", [](EncodeOptions& o) { o.fragment = o.labelSize = true; }),
       "choose one"},
      {"fragment for escpos", with("escpos-nv", [](EncodeOptions& o) { o.fragment = true; }),
       "escpos-nv takes no fragment option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const printer::Encoded encoded = Encode(kSmall.View(), c.options);
    EXPECT_EQ(encoded.refusal, Refusal::kBadOption);
    EXPECT_NE(encoded.message.find(c.words), std::string::npos) << encoded.message;
    EXPECT_TRUE(encoded.bytes.empty());
    // CheckOptions has to give the same refusal without a picture, so a caller can check the
    // options before there is one.
    EXPECT_EQ(printer::CheckOptions(c.options).refusal, Refusal::kBadOption);
  }
}

TEST(PrinterLabelLayout, RefusalsNameTheLimit) {
  struct Case {
    const char* format;
    uint32_t width;
    uint32_t height;
    bool twoColor;
    Refusal refusal;
    const char* words;
  };
  // Each limit is exceeded by one. For star-raster 524280 dots are 65535 bytes, the most that the
  // two-byte count in front of a row can hold; a further dot would need one byte more. An empty
  // picture and a second colour have refusals of their own.
  const Case cases[] = {
      {"star-raster", 524281, 1, false, Refusal::kTooWide, "at most 524280 dots across"},
      {"star-raster", 8, 1, true, Refusal::kTwoColors, "star-raster prints one colour"},
      {"tspl", 32001, 1, false, Refusal::kTooWide, "at most 32000 dots across"},
      {"tspl", 8, 32001, false, Refusal::kTooTall, "at most 32000 rows"},
      {"epl2", 32001, 1, false, Refusal::kTooWide, "at most 32000 dots across"},
      {"epl2", 8, 1, true, Refusal::kTwoColors, "prints one colour"},
      {"cpcl", 8, 32001, false, Refusal::kTooTall, "at most 32000 rows"},
      {"cpcl", 0, 1, false, Refusal::kEmpty, "empty"},
  };
  for (const Case& c : cases) {
    // Only the dimensions are passed, so the limits can be tested without making the picture.
    const printer::Encoded fits =
        printer::CheckFits(printer::FindFormat(c.format), c.width, c.height, c.twoColor);
    EXPECT_EQ(fits.refusal, c.refusal) << c.format;
    EXPECT_NE(fits.message.find(c.words), std::string::npos) << fits.message;
  }
  // The limits themselves still fit, and both at once. As a real picture this would take 4000 x
  // 32000 bytes, 128 million.
  for (const char* format : {"tspl", "epl2", "cpcl"}) {
    EXPECT_TRUE(printer::CheckFits(printer::FindFormat(format), 32000, 32000, false)) << format;
  }
}

}  // namespace
}  // namespace dedovezir::test
