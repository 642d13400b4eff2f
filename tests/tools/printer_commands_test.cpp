// The printer commands of logoimg: standard output and files carry the same stream, every
// refusal exits with one line and writes nothing, a logo encodes as `logo --printer` writes
// it, and a PNG encodes as the bitmap of the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "printer/printer_encoder.h"
#include "opaque_png.h"
#include "run_tool.h"
#include "support/bmp_builder.h"
#include "support/files.h"

namespace dedovezir::test {
namespace {

using std::string_literals::operator""s;

int Logo(int argc, char** argv) { return logoimg::RunLogo(argc, argv); }

const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};
// The 255 stands last because an Rgb is listed blue first, as a bitmap stores it.
const Rgb kRed{0, 0, 255};

// A 1-bit bitmap, print colour where (x + 2y) % 3 == 0.
Bytes OneBit(int32_t width, int32_t height) {
  BmpHeader header;
  header.width = width;
  header.height = height;
  header.bitCount = 1;
  // Bitmap rows are padded to a multiple of four bytes: 13 dots need 2 bytes, which become a
  // stride of 4.
  const size_t stride = ((static_cast<size_t>(width) + 7) / 8 + 3) & ~size_t{3};
  // A set bit picks the second entry of the colour table, white, so the rows start blank and the
  // loop clears a bit for each black dot.
  Bytes rows(stride * static_cast<size_t>(height), 0xFF);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The highest bit of a byte is its leftmost dot: x = 9 clears 0x40 in the second byte of the
      // row. Here y counts rows in the order they are stored.
      if ((x + 2 * y) % 3 == 0) rows[y * stride + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    }
  }
  return MakeBmp(header, ColorTable({kBlack, kWhite}), rows);
}

// Googletest makes a new fixture object for each test, so files written under work_ by one test
// are not shared with another, and names such as dots.bmp can be used again.
class PrinterCommandsTest : public testing::Test {
 protected:
  TempDir work_;
  // Returns the full path, ready to be passed to a command as its source.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = work_.File(name);
    WriteFileBytes(path, bytes);
    return path;
  }
};

// The expected stream comes from calling the encoder directly on planes built by hand, so the
// command's reading of the bitmap is tested along with its output. A width of 13 leaves three
// unused bits in each row of dots.
TEST_F(PrinterCommandsTest, StandardOutputAndFileCarryTheEncodedStream) {
  const std::string source = Write("dots.bmp", OneBit(13, 30));
  // The planes the bitmap stands for, top row first.
  printer::DotPlanes planes{13, 30, Bytes(2 * 30, 0), {}};
  for (uint32_t y = 0; y < 30; ++y) {
    // The bitmap has a positive height and so stores its bottom row first: row 0 of the plane is
    // stored row 29.
    const uint32_t stored = 29 - y;
    for (uint32_t x = 0; x < 13; ++x) {
      // A plane marks a printed dot with a set bit, the opposite of the bitmap above, and its rows
      // take 2 bytes without padding to four.
      if ((x + 2 * stored) % 3 == 0) planes.first[y * 2 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  // The loop walks the encoder's own table, so a format added there is tested here without a
  // change, provided it can encode a 13 x 30 picture in one colour.
  for (const printer::FormatRow& row : printer::Formats()) {
    const printer::Format format = &row;
    const std::string name = format->name;
    SCOPED_TRACE(name);
    const printer::Encoded expected = printer::Encode(planes.View(), {format});
    // Stops the test here, since the comparisons below would mean nothing without an expected
    // stream.
    ASSERT_TRUE(expected);
    const Outcome toStdout = RunTool(logoimg::RunEncode, {"--printer", name, source, "-"});
    EXPECT_EQ(toStdout.exit, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, std::string(expected.bytes.begin(), expected.bytes.end()));
    const std::string file = work_.File(name + ".bin");
    const Outcome toFile = RunTool(logoimg::RunEncode, {"--printer", name, source, file});
    EXPECT_EQ(toFile.exit, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(ReadFileBytes(file), expected.bytes);
  }
  const Outcome print = RunTool(logoimg::RunNvPrint, {"--key", "Zz", "-"});
  EXPECT_EQ(print.exit, 0);
  // The s suffix keeps the zero byte, at which a plain C string would end. The length 06 00 has
  // its low byte first and counts what follows it: 0x30, 0x45, the two key characters and two
  // ones.
  EXPECT_EQ(print.out, "\x1D\x28\x4C\x06\x00\x30\x45Zz\x01\x01"s);
  const Outcome defaultKey = RunTool(logoimg::RunNvPrint, {"-"});
  // Seven bytes come before the key, so offset 7 finds it; without --key it is L1.
  EXPECT_EQ(defaultKey.out.substr(7, 2), "L1");
}

// nv-delete writes function 66 for a key and 65 for every logo, as nv-print writes 69.
TEST_F(PrinterCommandsTest, NvDeleteWritesTheDeleteCommands) {
  const Outcome one = RunTool(logoimg::RunNvDelete, {"--key", "Zz", "-"});
  EXPECT_EQ(one.exit, 0) << one.err;
  // The length is 4 here: 0x30, 0x42 and the two characters of the key.
  EXPECT_EQ(one.out, "\x1D\x28\x4C\x04\x00\x30\x42Zz"s);
  const Outcome all = RunTool(logoimg::RunNvDelete, {"--all"});
  EXPECT_EQ(all.exit, 0) << all.err;
  // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
  // the \x41 escape. The length 5 counts 0x30, 0x41 and the three letters. With no destination
  // given, the command goes to standard output.
  EXPECT_EQ(all.out, "\x1D\x28\x4C\x05\x00\x30\x41" "CLR"s);
  const std::string file = work_.File("delete.bin");
  EXPECT_EQ(RunTool(logoimg::RunNvDelete, {"--all", file}).exit, 0);
  EXPECT_EQ(ReadFileBytes(file), Bytes(all.out.begin(), all.out.end()));
  // A destination that reads as a key is the key given without --key.
  const Outcome slip = RunTool(logoimg::RunNvDelete, {"--all", "L1"});
  EXPECT_EQ(slip.exit, 2);
  EXPECT_NE(slip.err.find("did you mean --key L1?"), std::string::npos) << slip.err;
}

// A paper preset sizes the logo and frames it: the stream is the host's for the same
// settings, 576 dots across for 80 mm paper at 203 dpi, with its framing commands around it.
TEST_F(PrinterCommandsTest, APaperPresetSizesAndFramesTheLogo) {
  // The picture is four times as wide as it is high, which fixes the sizes expected below: 576
  // dots across give 576 / 4 = 144 rows, and 102 rows give 408 dots across.
  const std::string source = Write("wide.bmp", Make24(1200, 300, [](int32_t x, int32_t y) {
    return (x / 10 + y / 10) % 2 == 0 ? kBlack : kWhite;
  }));
  const std::string file = work_.File("receipt.bin");
  const Outcome run = RunTool(Logo, {"--printer", "escpos-raster", "--paper", "80mm", "--align",
                                     "center", "--init", "--feed", "3", "--cut", source, file});
  ASSERT_EQ(run.exit, 0) << run.err;
  const std::optional<Bytes> stream = ReadFileBytes(file);
  ASSERT_TRUE(stream.has_value());
  // ESC @, ESC a 1, then GS v 0 with 72 bytes (576 dots) by 144 rows.
  const Bytes head = {0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1D, 0x76, 0x30, 0x00, 72, 0, 144, 0};
  // Keeps the iterator arithmetic below inside the stream: 13 bytes of head and 10 of tail must
  // fit without overlapping.
  ASSERT_GE(stream->size(), head.size() + 10);
  EXPECT_EQ(Bytes(stream->begin(), stream->begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  // The closing commands in order: alignment back to left, a feed of 3 lines, then the cut.
  const Bytes tail = {0x1B, 0x61, 0x00, 0x1B, 0x64, 0x03, 0x1D, 0x56, 0x41, 0x00};
  EXPECT_EQ(Bytes(stream->end() - static_cast<std::ptrdiff_t>(tail.size()), stream->end()), tail);
  // A label preset on a label format: the logo fits a 4 x 0.5 inch label (812 x 102 dots) in
  // its proportions, 408 x 102, on its right.
  const Outcome label = RunTool(Logo, {"--printer", "zpl", "--label", "4x0.5in", "--align",
                                       "right", source, "-"});
  ASSERT_EQ(label.exit, 0) << label.err;
  // The logo starts at 812 - 408 = 404 to stand at the right edge. Its data is 408 / 8 = 51 bytes
  // a row, and 51 x 102 = 5202. The 22 characters compared end after the first digit of the next
  // number.
  EXPECT_EQ(label.out.substr(0, 22), "^XA^FO404,0^GFA,5202,5");
}

// `encode` of the two-colour logo bitmap gives the bytes of `logo --printer`, with the
// lighter colour in the second plane; a one-colour logo likewise.
TEST_F(PrinterCommandsTest, EncodeOfALogoEqualsLogoPrinter) {
  // The last channel wraps when it is cast to a byte: the far corner has 39 x 29 = 1131, which is
  // stored as 107. This gives the colour reduction a picture with smooth and broken areas.
  const std::string source = Write("picture.bmp", Make24(40, 30, [](int32_t x, int32_t y) {
    return Rgb{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), static_cast<uint8_t>(x * y)};
  }));
  struct Case {
    const char* colors;
    const char* format;
    // Passed to encode only, which sees just the finished bitmap; the direct run works from the
    // --colors list.
    const char* secondColor;
  };
  // The first two rows name the same pair in opposite orders and expect red as the second colour
  // both times, so the order in --colors does not decide the plane.
  const Case cases[] = {
      {"black,red", "escpos-graphics", "red"},
      {"red,black", "escpos-nv", "red"},
      {"blue,green", "escpos-graphics", "green"},
      {"black", "escpos-raster", "red"},
      {"red", "zpl", "red"},  // a one-colour red logo is one colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.colors) + " " + c.format);
    // Each case overwrites the same file, so the logo must be made again before encode reads it.
    const std::string logo = work_.File("logo.bmp");
    ASSERT_EQ(RunTool(Logo, {"--colors", c.colors, source, logo}).exit, 0);
    const Outcome encoded =
        RunTool(logoimg::RunEncode, {"--printer", c.format, "--second-color", c.secondColor, logo, "-"});
    const Outcome direct = RunTool(Logo, {"--colors", c.colors, "--printer", c.format, source, "-"});
    ASSERT_EQ(encoded.exit, 0) << encoded.err;
    ASSERT_EQ(direct.exit, 0) << direct.err;
    EXPECT_EQ(encoded.out, direct.out);
    // Two empty streams would also be equal, so the match above counts only if something was
    // written.
    EXPECT_FALSE(direct.out.empty());
  }
}

// Each case runs twice, once with no file at the destination and once over an existing one. A
// refusal must leave the first absent and the second unchanged, print its reason on one line and
// keep standard output empty.
TEST_F(PrinterCommandsTest, RefusalsWriteNothingAndSayWhatToChange) {
  const std::string dots = Write("dots.bmp", OneBit(16, 8));
  // 2048 dots and, in the next file, 1663 rows are each one more than the limits of 2047 and 1662
  // that the messages name.
  const std::string wide = Write("wide.bmp", OneBit(2048, 1));
  const std::string tall = Write("tall.bmp", OneBit(8, 1663));
  // One dot beyond the width each command's size field holds, and beyond a label.
  const std::string rasterWide = Write("raster-wide.bmp", OneBit(524281, 1));
  // The column and line formats stop at 65535 dots, while the raster limit is 65535 bytes of eight
  // dots, or 524280. This file is also used for zpl, whose limit of 32000 it passes by far.
  const std::string columnWide = Write("column-wide.bmp", OneBit(65536, 1));
  const std::string labelTall = Write("label-tall.bmp", OneBit(8, 32001));
  // Holds two print colours, red in column 1 and black in column 2, so that encode has to refuse
  // it for a format that prints one. The logo cases reach the same refusal through --colors
  // instead.
  const std::string redDots = Write("red.bmp", Make24(4, 2, [](int32_t x, int32_t) {
    return x == 1 ? kRed : x == 2 ? kBlack : kWhite;
  }));
  Bytes damaged = OneBit(16, 8);
  // The rows alone take 8 x 4 = 32 bytes after the headers and the colour table, so a file of 60
  // bytes ends before its pixels do.
  damaged.resize(60);
  const std::string broken = Write("broken.bmp", damaged);
  const std::string picture = Write("picture.bmp", Make24(8, 8, [](int32_t x, int32_t) {
    return x < 4 ? kBlack : kWhite;
  }));
  struct Case {
    Subcommand command;
    std::vector<std::string> args;  // the destination is appended
    int exit;
    // Text that must appear somewhere in the error line; it need not be the whole line.
    const char* words;
  };
  // Exit code 2 goes with options, limits and colours that do not fit together, 17 with a source
  // that cannot be read and 52 with one whose contents are damaged. Where a row tests a limit, its
  // source is otherwise valid, so that no earlier refusal hides the one expected. The key ending
  // in 0x7F has the right length but holds the first code after printable ASCII.
  const Case cases[] = {
      {logoimg::RunEncode, {"--printer", "escpos", dots}, 2, "unknown printer format 'escpos' (escpos-raster, "},
      {logoimg::RunEncode, {dots}, 2, "--printer FORMAT is needed"},
      {logoimg::RunEncode, {"--printer", "escpos-nv", "--key", "L", dots}, 2, "the key must be two"},
      {logoimg::RunEncode, {"--printer", "escpos-nv", "--key", "L\x7F", dots}, 2, "the key must be"},
      {logoimg::RunEncode, {"--printer", "zpl", "--key", "L1", dots}, 2, "a key applies to the printer format escpos-nv only"},
      {logoimg::RunEncode, {"--printer", "zpl", "--second-color", "pink", dots}, 2, "pink"},
      {logoimg::RunEncode, {"--printer", "escpos-graphics", wide}, 2, "at most 2047 dots across"},
      {logoimg::RunEncode, {"--printer", "escpos-nv", tall}, 2, "at most 1662 rows"},
      {logoimg::RunEncode, {"--printer", "escpos-raster", rasterWide}, 2, "at most 524280 dots"},
      {logoimg::RunEncode, {"--printer", "escpos-column", columnWide}, 2, "at most 65535 dots"},
      {logoimg::RunEncode, {"--printer", "star-line", columnWide}, 2, "at most 65535 dots"},
      {logoimg::RunEncode, {"--printer", "zpl", columnWide}, 2, "at most 32000 dots across"},
      {logoimg::RunEncode, {"--printer", "zpl", labelTall}, 2, "at most 32000 rows"},
      {logoimg::RunEncode, {"--printer", "escpos-raster", redDots}, 2, "escpos-raster prints one colour: use"},
      {logoimg::RunEncode, {"--printer", "star-line", redDots}, 2, "star-line prints one colour"},
      {logoimg::RunEncode, {"--printer", "zpl", work_.File("absent.bmp")}, 17, "cannot read"},
      {logoimg::RunEncode, {"--printer", "zpl", broken}, 52, "LOGOIMG_ERR_FORMAT"},
      {Logo, {"--colors", "black,red", "--printer", "escpos-raster", picture}, 2, "escpos-raster prints one colour"},
      {Logo, {"--colors", "black,red", "--printer", "escpos-column", picture}, 2, "prints one colour"},
      {Logo, {"--colors", "black,red", "--printer", "star-line", picture}, 2, "prints one colour"},
      {Logo, {"--colors", "black,red", "--printer", "zpl", picture}, 2, "prints one colour"},
      {Logo, {"--width", "2048", "--printer", "escpos-graphics", picture}, 2, "2047 dots across, the picture has 2048: make it narrower"},
      {Logo, {"--height", "1663", "--printer", "escpos-nv", picture}, 2, "1662 rows, the picture has 1663: make it shorter"},
      {Logo, {"--width", "32001", "--printer", "zpl", picture}, 2, "at most 32000 dots"},
      {Logo, {"--key", "AB", picture}, 2, "--key needs --printer escpos-nv"},
      {Logo, {"--printer", "nope", picture}, 2, "unknown printer format 'nope'"},
      {Logo, {"--printer", "zpl", work_.File("absent.bmp")}, 17, "cannot read"},
      {logoimg::RunNvPrint, {"--key", "ABC"}, 2, "the key must be two"},
      {logoimg::RunNvDelete, {"--key", "ABC"}, 2, "the key must be two"},
      {logoimg::RunNvDelete, {}, 2, "give --key XY (one stored logo) or --all (every one)"},
      {logoimg::RunNvDelete, {"--key", "L1", "--all"}, 2, "give --key XY"},
      {logoimg::RunNvDelete, {"--all=yes"}, 2, "--all takes no value"},
      // Presets and framing.
      {Logo, {"--width", "600", "--printer", "escpos-raster", "--paper", "58mm", picture}, 2,
       "the picture is 600 dots across, the paper 384: make it narrower"},
      {logoimg::RunEncode, {"--printer", "escpos-raster", "--paper", "58mm", "--dpi", "180", wide},
       2, "the picture is 2048 dots across, the paper 344"},
      {Logo, {"--paper", "80mm", picture}, 2, "--paper needs --printer escpos-raster"},
      {Logo, {"--label", "4x6in", picture}, 2, "--label needs --printer zpl"},
      {Logo, {"--printer", "zpl", "--paper", "80mm", picture}, 2, "paper is for the receipt formats"},
      {Logo, {"--printer", "tspl", "--label", "4x6", picture}, 2, "label is WIDTHxHEIGHT in mm or in"},
      {Logo, {"--printer", "escpos-raster", "--paper", "80mm", "--dpi", "200", picture}, 2,
       "dpi is 180, 203 or 300, not '200'"},
      {Logo, {"--printer", "escpos-raster", "--feed", "300", picture}, 2,
       "feed is a number from 0 to 255, not '300'"},
      {Logo, {"--printer", "escpos-raster", "--init=maybe", picture}, 2, "init is off or on"},
      {Logo, {"--printer", "star-raster", "--align", "center", picture}, 2,
       "star-raster has no alignment command: give the paper's width"},
      {Logo, {"--printer", "zpl", "--align", "middle", picture}, 2, "align is left, center or right"},
      {Logo, {"--printer", "epl2", "--cut", picture}, 2, "cut applies to the printer format escpos-raster"},
  };
  const Bytes earlier = {'o', 'l', 'd'};
  for (const Case& c : cases) {
    for (const bool exists : {false, true}) {
      std::string joined;
      for (const std::string& a : c.args) joined += a + " ";
      SCOPED_TRACE(joined + (exists ? "(over a file)" : "(new file)"));
      const std::string destination = work_.File("out.bin");
      // All cases share one destination name, so a file left by the run before would make the
      // new-file case start wrongly.
      std::filesystem::remove(destination);
      if (exists) WriteFileBytes(destination, earlier);
      std::vector<std::string> args = c.args;
      args.push_back(destination);
      const Outcome run = RunTool(c.command, args);
      EXPECT_EQ(run.exit, c.exit);
      EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
      // Counting line ends catches a second message or a usage text printed after the reason.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_EQ(run.out, "");
      // An absent file reads as nullopt, so one comparison covers both runs: nothing was created,
      // or the old three bytes are still there.
      EXPECT_EQ(ReadFileBytes(destination), exists ? std::optional<Bytes>(earlier) : std::nullopt);
    }
  }
  // Standard output stays empty too.
  const Outcome refused = RunTool(logoimg::RunEncode, {"--printer", "escpos-graphics", wide, "-"});
  EXPECT_EQ(refused.exit, 2);
  EXPECT_EQ(refused.out, "");
}

// `encode` reads a PNG as it reads the bitmap of the same pixels, in one colour and in two.
TEST_F(PrinterCommandsTest, EncodeOfAPngEqualsEncodeOfTheSameBitmap) {
#if !defined(DEDOVEZIR_HAVE_SPNG)
  // The skip returns from the test at this point; the rest is still compiled in a build without
  // PNG support, but does not run.
  GTEST_SKIP() << "logoimg is built without PNG support";
#endif
  // Gives all three colours, with black tested first: (0, 0) is black, (1, 1) is red because its
  // product is 1, and (1, 0) is white.
  const auto pixel = [](uint32_t x, uint32_t y) {
    return (x + y) % 3 == 0 ? kBlack : (x * y) % 5 == 1 ? kRed : kWhite;
  };
  const std::string png = Write("dots.png", OpaquePng(21, 11, pixel));
  const std::string bmp = Write("dots.bmp", Make24(21, 11, [&](int32_t x, int32_t y) {
    return pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(10 - y));  // bottom row first
  }));
  // The two formats with one colour need --second-color none because the picture contains red;
  // without it they refuse such a source, as the refusals test shows. The other two carry red in a
  // second plane.
  const std::vector<std::vector<std::string>> options = {
      {"--printer", "escpos-graphics"},
      {"--printer", "escpos-nv", "--key", "P1"},
      {"--printer", "escpos-raster", "--second-color", "none"},
      {"--printer", "zpl", "--second-color", "none"},
  };
  for (const std::vector<std::string>& o : options) {
    SCOPED_TRACE(o[1]);
    const Outcome fromPng = RunTool(logoimg::RunEncode, With(o, {png, "-"}));
    const Outcome fromBmp = RunTool(logoimg::RunEncode, With(o, {bmp, "-"}));
    // Two identical failures would pass the comparison below, so the bitmap run has to succeed
    // first.
    ASSERT_EQ(fromBmp.exit, 0) << fromBmp.err;
    EXPECT_EQ(fromPng, fromBmp);
    EXPECT_FALSE(fromPng.out.empty());
  }
}

// The source and options are valid and the folder in the destination is never made, so the failure
// can only come from creating the file. It has its own exit code, distinct from the 2 of a refused
// option.
TEST_F(PrinterCommandsTest, AnUnwritableDestinationIsACreateError) {
  const std::string dots = Write("dots.bmp", OneBit(8, 8));
  const Outcome run = RunTool(logoimg::RunEncode,
                             {"--printer", "zpl", dots, work_.File("no-such-dir/out.zpl")});
  EXPECT_EQ(run.exit, LOGOIMG_ERR_CREATE);
  EXPECT_NE(run.err.find("LOGOIMG_ERR_CREATE"), std::string::npos);
}

}  // namespace
}  // namespace dedovezir::test
