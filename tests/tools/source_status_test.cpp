// What logoimg reads of a source before it runs a command (the logo's default size, the
// pixel guard): the pixel guard refuses a picture above its limit with 52 and writes nothing,
// one side of the logo gives the other in the picture's proportions, and arguments that are
// not UTF-8 and numbers out of range are usage errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/bmp_builder.h"
#include "support/files.h"
#include "support/sample_sources.h"
#include "utf8_arguments.h"

namespace dedovezir::test {
namespace {

struct Command {
  const char* name;
  Subcommand run;
  std::vector<std::string> args;  // SRC and DST follow
};

std::vector<Command> Commands() {
  return {
      {"logo with its own size", logoimg::RunLogo, {}},
      {"logo 10 x 10", logoimg::RunLogo, {"--width", "10", "--height", "10"}},
      {"logo to a printer", logoimg::RunLogo, {"--printer", "escpos-raster"}},
      {"resize", logoimg::RunResize, {"--width", "10", "--height", "10"}},
      {"brightness", logoimg::RunBrightness, {}},
      {"extract", logoimg::RunExtract, {"--width", "10", "--height", "10", "--keys", "red"}},
      {"encode", logoimg::RunEncode, {"--printer", "zpl", "--second-color", "none"}},
  };
}

class SourceStatus : public ::testing::Test {
 protected:
  test::TempDir dir;
  const std::string destination = dir.File("out.bmp");
};

// A run-length file of about a hundred bytes that claims 30000 x 30000 pixels is refused by
// every command from its header, with one line that names the limit and the option; the old
// destination stays. --max-pixels moves the limit, which a picture may reach but not pass.
TEST_F(SourceStatus, APictureAboveThePixelLimitIsRefusedAndNothingIsWritten) {
  test::BmpHeader header;
  header.width = 30000;
  header.height = 30000;
  header.bitCount = 8;
  header.compression = 1;  // BI_RLE8
  const std::string bomb = dir.File("bomb.bmp");
  test::WriteFileBytes(bomb, test::MakeBmp(header, test::ColorTable({{1, 2, 3}}), {0, 1}));
  ASSERT_LT(std::filesystem::file_size(bomb), 200u);
  const Bytes old(77, 7);
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    test::WriteFileBytes(destination, old);
    std::vector<std::string> args = c.args;
    args.push_back(bomb);
    args.push_back(destination);
    const Outcome tool = RunTool(c.run, args);
    EXPECT_EQ(tool.exit, LOGOIMG_ERR_FORMAT);
    EXPECT_EQ(tool.err, "logoimg: the source '" + bomb +
                                "' is 30000 x 30000 pixels, more than the limit of 100000000; "
                                "--max-pixels N raises it (LOGOIMG_ERR_FORMAT, 52)\n");
    EXPECT_EQ(test::ReadFileBytes(destination), old);
  }

  const std::string source = dir.File("in.bmp");
  test::WriteFileBytes(source, test::SampleSource24(12, 9, 0));  // 108 pixels
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    for (const auto& [limit, status] : {std::pair{"107", LOGOIMG_ERR_FORMAT}, {"108", 0}}) {
      test::WriteFileBytes(destination, old);
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--max-pixels", limit, source, destination});
      EXPECT_EQ(RunTool(c.run, args).exit, status) << "limit " << limit;
      EXPECT_EQ(test::ReadFileBytes(destination) == old, status != 0);
    }
  }
}

TEST_F(SourceStatus, ArgumentsThatAreNotUtf8AreUsageErrors) {
  const std::string source = dir.File("in.bmp");
  test::WriteFileBytes(source, test::SampleSource24(12, 9, 0));
  const std::vector<std::string> notUtf8 = {
      "caf\xE9.bmp",         // a Latin-1 byte
      "\xC0\xAF.bmp",        // an overlong slash
      "\xED\xA0\x80.bmp",    // a surrogate
      "\xF4\x90\x80\x80",    // beyond U+10FFFF
      "x\xE2\x82",           // cut short
  };
  for (const std::string& bad : notUtf8) {
    for (const bool asSource : {true, false}) {
      SCOPED_TRACE(logoimg::Escaped(bad) + (asSource ? " as source" : " as destination"));
      const Outcome tool = RunTool(logoimg::RunLogo, {asSource ? bad : source,
                                                      asSource ? destination : dir.File(bad)});
      EXPECT_EQ(tool.exit, 2);
      EXPECT_NE(tool.err.find("is not valid UTF-8"), std::string::npos) << tool.err;
      EXPECT_FALSE(std::filesystem::exists(destination));
    }
  }
  // Text beyond ASCII is a name like any other.
  const std::string accented = dir.File("caf\xC3\xA9 \xF0\x9F\x96\xA8.bmp");
  test::WriteFileBytes(accented, test::SampleSource24(12, 9, 0));
  EXPECT_EQ(RunTool(logoimg::RunLogo, {accented, destination}).exit, 0);
}

// One of --width and --height gives the other in the source's proportions, rounded half up
// and at least 1; a side that would not fit 32 bits is refused by option, with the host's
// words, and asks for both.
TEST_F(SourceStatus, OneSideOfTheLogoGivesTheOtherInTheSourcesProportions) {
  struct Case {
    int32_t sourceWidth, sourceHeight;
    std::vector<std::string> args;
    int32_t width, height;  // the logo's
  };
  const std::vector<Case> cases = {
      {12, 9, {"--width", "576"}, 576, 432},
      {12, 9, {"--height", "3"}, 4, 3},
      {12, 9, {"--width", "5", "--height", "7"}, 5, 7},
      {12, 9, {}, 12, 9},
      {3, 2, {"--width", "2"}, 2, 1},      // 1.33 rounds down
      {100, 33, {"--width", "50"}, 50, 17},  // 16.5 rounds up
      {33, 100, {"--height", "50"}, 17, 50},
      {100, 1, {"--width", "10"}, 10, 1},  // 0.1 is still one row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " of " + std::to_string(c.sourceWidth) + " x " +
                 std::to_string(c.sourceHeight));
    const std::string source = dir.File("in.bmp");
    test::WriteFileBytes(source, test::SampleSource24(c.sourceWidth, c.sourceHeight, 0));
    std::vector<std::string> args = c.args;
    args.push_back(source);
    args.push_back(destination);
    ASSERT_EQ(RunTool(logoimg::RunLogo, args), (Outcome{0, "", ""}));
    const std::optional<Bytes> logo = test::ReadFileBytes(destination);
    ASSERT_TRUE(logo.has_value() && logo->size() >= 26);
    int32_t width = 0, height = 0;
    std::memcpy(&width, logo->data() + 18, 4);
    std::memcpy(&height, logo->data() + 22, 4);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(std::abs(height), c.height);
  }

  struct Refusal {
    int32_t sourceWidth, sourceHeight;
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {1, 2, {"--width", "2147483647"},
       "a width of 2147483647 in this picture's proportions makes the height more than "
       "2147483647"},
      {2, 1, {"--height", "1073741824"},
       "a height of 1073741824 in this picture's proportions makes the width more than "
       "2147483647"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.message);
    std::filesystem::remove(destination);
    const std::string source = dir.File("in.bmp");
    test::WriteFileBytes(source, test::SampleSource24(r.sourceWidth, r.sourceHeight, 0));
    std::vector<std::string> args = r.args;
    args.push_back(source);
    args.push_back(destination);
    const Outcome tool = RunTool(logoimg::RunLogo, args);
    EXPECT_EQ(tool.exit, 2);
    EXPECT_EQ(tool.err, "logoimg logo: " + r.message +
                                "; give both the width and the height (try 'logoimg logo --help')\n");
    EXPECT_FALSE(std::filesystem::exists(destination));
  }
}

TEST_F(SourceStatus, ANumberOutOfRangeSaysTheRange) {
  const std::string source = dir.File("in.bmp");
  test::WriteFileBytes(source, test::SampleSource24(12, 9, 0));
  struct Case {
    Subcommand run;
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {logoimg::RunLogo, {"--width", "0"}, "logo: --width must be from 1 to 2147483647"},
      {logoimg::RunLogo, {"--height", "2147483648"}, "logo: --height must be from 1 to 2147483647"},
      {logoimg::RunLogo, {"--brightness", "6"}, "logo: --brightness must be from 1 to 5"},
      {logoimg::RunLogo, {"--width", "ten"}, "logo: --width must be from 1 to 2147483647"},
      {logoimg::RunResize, {"--width", "-3", "--height", "2"},
       "resize: --width must be from 1 to 2147483647"},
      {logoimg::RunBrightness, {"--level", "0"}, "brightness: --level must be from 1 to 5"},
      {logoimg::RunExtract,
       {"--width", "2", "--height", "2", "--keys", "red", "--other-index", "0"},
       "extract: --other-index must be from 1 to 2147483647; 256 gives palette index 0"},
      {logoimg::RunBrightness, {"--max-pixels", "0"},
       "brightness: --max-pixels must be from 1 to 9223372036854775807"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = c.args;
    args.push_back(source);
    args.push_back(destination);
    const Outcome tool = RunTool(c.run, args);
    EXPECT_EQ(tool.exit, 2);
    EXPECT_EQ(tool.err.rfind("logoimg " + c.message + " (try ", 0), 0u) << tool.err;
    EXPECT_FALSE(std::filesystem::exists(destination));
  }
}

}  // namespace
}  // namespace dedovezir::test
