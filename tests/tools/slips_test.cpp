// Slips of the arguments cost no picture: each is refused with one line that says why (and
// how to go on), exit status 2, and no file in the folder changes. What a user means on
// purpose (an edit in place, --force, a name after --) still writes.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "opaque_png.h"
#include "run_tool.h"
#include "scratch_folder.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir::test {
namespace {

// Drives the subcommands in-process through RunTool and judges them by their whole outcome and by
// snapshots of the working folder taken before and after. One table holds calls that must fail and
// feeds a parameterised test, one test per row, each in a fresh folder. A second table holds calls
// that must write and is walked in a loop inside a single test, which therefore has to put the
// folder back after every row. Both tests start from the same set of files, so the rows can name
// those files directly.
struct Slip {
  // SlipName turns this into the test's name, so two labels must still differ once spaces and
  // punctuation are dropped.
  const char* label;
  Subcommand run;
  // Used only to build the expected message; RunTool passes args alone, so this must be kept in
  // step with run by hand.
  const char* command;
  std::vector<std::string> args;
  const char* message;  // after "logoimg COMMAND: ", before " (try ...)"
};

// Messages are compared in full, so a reworded refusal needs its row changed too. Names such as
// o.bmp and o.bin are not in the folder beforehand: a row wrongly accepted would show up as a new
// file. In the row with "--" first, -w counts as a plain name, which makes three names where logo
// wants two, hence "expected SRC and DST" and not "unknown option".
const Slip kSlips[] = {
    {"nv-print over a picture", logoimg::RunNvPrint, "nv-print", {"shop.png"},
     "the destination 'shop.png' holds a PNG picture, which a printer stream would replace; "
     "--force replaces it"},
    {"nv-print given the key as DST", logoimg::RunNvPrint, "nv-print", {"L1"},
     "there is no file 'L1', and 'L1' reads as a key: did you mean --key L1? ./L1 or --force "
     "writes a file of that name"},
    {"nv-print with two DSTs", logoimg::RunNvPrint, "nv-print", {"a.bin", "b.bin"},
     "expected at most DST (the stored logo's key is --key XY)"},
    {"logo over its own source", logoimg::RunLogo, "logo", {"shop.png", "shop.png"},
     "the destination 'shop.png' is the source itself, which the output would replace; --force "
     "replaces it"},
    {"logo over its own bitmap", logoimg::RunLogo, "logo", {"shop.bmp", "shop.bmp"},
     "the destination 'shop.bmp' is the source itself, which the output would replace; --force "
     "replaces it"},
    {"logo over another PNG", logoimg::RunLogo, "logo", {"shop.bmp", "shop.png"},
     "the destination 'shop.png' holds a PNG picture, which a bitmap would replace; --force "
     "replaces it"},
    {"a printer stream over its own source", logoimg::RunLogo, "logo",
     {"--printer", "zpl", "shop.png", "shop.png"},
     "the destination 'shop.png' is the source itself, which the output would replace; --force "
     "replaces it"},
    {"a printer stream over a bitmap", logoimg::RunLogo, "logo",
     {"--printer", "zpl", "shop.png", "old.bmp"},
     "the destination 'old.bmp' holds a BMP picture, which a printer stream would replace; "
     "--force replaces it"},
    {"encode over a JPEG", logoimg::RunEncode, "encode",
     {"--printer", "escpos-raster", "shop.bmp", "photo.jpg"},
     "the destination 'photo.jpg' holds a JPEG picture, which a printer stream would replace; "
     "--force replaces it"},
    {"resize over a GIF", logoimg::RunResize, "resize",
     {"--width", "4", "--height", "4", "shop.bmp", "anim.gif"},
     "the destination 'anim.gif' holds a GIF picture, which a bitmap would replace; --force "
     "replaces it"},
    {"brightness over its own PNG", logoimg::RunBrightness, "brightness", {"shop.png", "shop.png"},
     "the destination 'shop.png' is the source itself, which the output would replace; --force "
     "replaces it"},
    {"extract over its own bitmap", logoimg::RunExtract, "extract",
     {"--width", "4", "--height", "4", "--keys", "red", "shop.bmp", "shop.bmp"},
     "the destination 'shop.bmp' is the source itself, which the output would replace; --force "
     "replaces it"},
    {"a short option", logoimg::RunLogo, "logo", {"-w", "576", "shop.png", "o.bmp"},
     "unknown option '-w'"},
    {"a short option alone", logoimg::RunLogo, "logo", {"-q", "shop.png"}, "unknown option '-q'"},
    {"a long option", logoimg::RunResize, "resize", {"--quality=5", "shop.png", "o.bmp"},
     "unknown option '--quality'"},
    {"a value for --force", logoimg::RunLogo, "logo", {"--force=yes", "shop.png", "o.bmp"},
     "option '--force' takes no value"},
    {"an option after --", logoimg::RunLogo, "logo", {"--", "-w", "shop.png", "o.bmp"},
     "expected SRC and DST"},
    {"palette index 0 as 0", logoimg::RunExtract, "extract",
     {"--width", "4", "--height", "4", "--keys", "red", "--format", "256", "--other-index", "0",
      "shop.bmp", "o.bmp"},
     "--other-index must be from 1 to 2147483647; 256 gives palette index 0"},
    {"palette index 1 with two keys", logoimg::RunExtract, "extract",
     {"--width", "4", "--height", "4", "--keys", "red,blue", "--format", "256", "--other-index",
      "1", "shop.bmp", "o.bmp"},
     "with two keys --other-index must be 2 or more, as it is the number of keys too; 257 gives "
     "palette index 1"},
    {"white to print", logoimg::RunLogo, "logo", {"--colors", "white", "shop.png", "o.bmp"},
     "--colors 'white': white is the paper's colour and prints nothing; give black, red, green "
     "or blue"},
    {"one colour twice", logoimg::RunLogo, "logo", {"--colors", "black,black", "shop.png", "o.bmp"},
     "--colors gives 'black' twice; two print colours must differ (or give one)"},
    {"one colour under two names", logoimg::RunLogo, "logo",
     {"--colors", "red,0xFF", "shop.png", "o.bmp"},
     "--colors 'red' and '0xFF' both print as red; two print colours must differ (or give one)"},
    {"white as the second colour", logoimg::RunEncode, "encode",
     {"--printer", "escpos-graphics", "--second-color", "white", "shop.bmp", "o.bin"},
     "--second-color 'white': white is the paper's colour, and every white pixel would print; "
     "give black, red, green or blue, or none"},
};

// The folder a user works in: pictures of every kind, and a text file.
class PicturesFolder : public ScratchFolder {
 protected:
  // Runs with the scratch folder already the working directory, so the short names land there.
  // MeantTest calls it again to undo a row: it rewrites these six files but removes nothing else.
  void SetUp() override {
    WriteFileBytes("shop.png", OpaquePng(12, 9, [](uint32_t x, uint32_t y) {
                     return SamplePixel(static_cast<int32_t>(x), static_cast<int32_t>(y), 12, 1);
                   }));
    WriteFileBytes("shop.bmp", SampleSource24(12, 9, 0));
    WriteFileBytes("old.bmp", SampleSource24(5, 5, 3));
    // Ten bytes with no image data: the refusal expected for this file has to come from how it
    // begins, not from decoding it. The GIF below is cut short in the same way.
    WriteFileBytes("photo.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'});
    WriteFileBytes("anim.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
    // Not a picture, so a printer stream may replace it without --force; a row of kMeant relies on
    // that.
    WriteFileBytes("notes.txt", {'n', 'o', 't', 'e', 's', '\n'});
  }
};

// ScratchFolder already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SlipsTest : public PicturesFolder, public testing::WithParamInterface<Slip> {};

TEST_P(SlipsTest, IsRefusedAndChangesNothing) {
  const Slip& slip = GetParam();
  const std::map<std::string, std::string> before = Snapshot();
  const Outcome run = RunTool(slip.run, slip.args);
  // Compares exit code, standard output and the complete error text at once. For -w the text is
  // "logoimg logo: unknown option '-w' (try 'logoimg logo --help')" and a newline.
  EXPECT_EQ(run, (Outcome{2, "",
                          std::string("logoimg ") + slip.command + ": " + slip.message +
                              " (try 'logoimg " + slip.command + " --help')\n"}));
  // Names and contents are both compared, so a new, missing or altered file fails here.
  EXPECT_EQ(Snapshot(), before);
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name and requires the
// names to be unique. Other characters are dropped and the one after them is capitalised:
// "nv-print over a picture" becomes NvPrintOverAPicture.
std::string SlipName(const testing::TestParamInfo<Slip>& info) {
  std::string name;
  bool upper = true;
  for (const char* c = info.param.label; *c != 0; ++c) {
    // The cast matters because isalnum is undefined for a negative char.
    const bool letter = std::isalnum(static_cast<unsigned char>(*c)) != 0;
    if (letter) name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    upper = !letter;
  }
  return name;
}
INSTANTIATE_TEST_SUITE_P(Slips, SlipsTest, testing::ValuesIn(kSlips), SlipName);

// What a user means on purpose writes: the file named, and nothing else.
struct Meant {
  const char* label;
  Subcommand run;
  std::vector<std::string> args;
  // The name as Snapshot lists it, not as the argument was typed: "./L1" is L1 here.
  const char* written;
  uint8_t firstByte;  // of what it holds afterwards: 'B' for a bitmap, 0x1D for nv-print
};

// Several rows are the permitted twin of a slip: L1 alone is refused, while ./L1 or L1 with
// --force writes. Each row's output must differ from what the file held before, or the test cannot
// tell that it was written.
const Meant kMeant[] = {
    {"brightness in place", logoimg::RunBrightness, {"shop.bmp", "shop.bmp"}, "shop.bmp", 'B'},
    {"resize in place", logoimg::RunResize, {"--width", "6", "--height", "4", "shop.bmp", "shop.bmp"},
     "shop.bmp", 'B'},
    {"a bitmap over another", logoimg::RunLogo, {"shop.bmp", "old.bmp"}, "old.bmp", 'B'},
    {"a printer stream over text", logoimg::RunLogo, {"--printer", "zpl", "shop.bmp", "notes.txt"},
     "notes.txt", '^'},
    {"a forced bitmap over a PNG", logoimg::RunLogo, {"--force", "shop.bmp", "shop.png"},
     "shop.png", 'B'},
    {"a forced bitmap over its source", logoimg::RunLogo, {"--force", "shop.bmp", "shop.bmp"},
     "shop.bmp", 'B'},
    {"a forced stream over a picture", logoimg::RunNvPrint, {"--force", "photo.jpg"}, "photo.jpg",
     0x1D},
    {"a file named like a key", logoimg::RunNvPrint, {"./L1"}, "L1", 0x1D},
    {"a forced file named like a key", logoimg::RunNvPrint, {"L1", "--force"}, "L1", 0x1D},
    {"a name with a dash after --", logoimg::RunLogo, {"--", "-dash.bmp", "-out.bmp"}, "-out.bmp",
     'B'},
};

class MeantTest : public PicturesFolder {};

TEST_F(MeantTest, WritesTheFileNamedAndNothingElse) {
  for (const Meant& meant : kMeant) {
    SCOPED_TRACE(meant.label);
    // Written before the snapshot so that it counts as expected content; SetUp does not create it.
    WriteFileBytes("-dash.bmp", SampleSource24(4, 3, 2));
    std::map<std::string, std::string> expected = Snapshot();
    const Outcome run = RunTool(meant.run, meant.args);
    EXPECT_EQ(run, (Outcome{0, "", ""}));
    std::map<std::string, std::string> after = Snapshot();
    // Stops the test here, since the lookup below would otherwise insert an empty entry for a file
    // that was never written.
    ASSERT_EQ(after.count(meant.written), 1u);
    const std::string content = after[meant.written];
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(static_cast<uint8_t>(content[0]), meant.firstByte);
    // For a file that did not exist, the lookup yields an empty string, which the non-empty
    // content always differs from.
    EXPECT_NE(content, expected[meant.written]);
    // With the one permitted change copied in, the maps are equal only if no other file was
    // touched.
    expected[meant.written] = content;
    EXPECT_EQ(after, expected);
    SetUp();
    // SetUp leaves extra files behind. Without this, the second L1 row would start with the first
    // one's file in place. Removing a file that is absent is not an error.
    std::filesystem::remove("L1");
    std::filesystem::remove("-out.bmp");
  }
}

}  // namespace
}  // namespace dedovezir::test
