// The printer options of logoimg, named as the host's option table names them: what `logo
// --printer` and `encode` accept and refuse (with the host's words, exit 2, nothing written),
// the bytes they write against the host's own streams for the same settings, the help made
// from the table, and `zpl-print`, the label that prints a stored ZPL graphic.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/jobs.h"
#include "host/printer_options.h"
#include "run_tool.h"
#include "scratch_folder.h"
#include "support/bmp_builder.h"
#include "support/files.h"

namespace dedovezir::test {
namespace {

const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};

// A one-colour picture of dots, 37 x 21.
Bytes Dots() {
  return Make24(37, 21,
                [](int32_t x, int32_t y) { return (x * 3 + y * 5) % 7 < 3 ? kBlack : kWhite; });
}

std::string Text(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

// The help's words on one line each, so that a phrase wrapped across lines is found.
std::string Unwrapped(const std::string& help) {
  std::string flat;
  for (const char c : help) {
    if (c == '\n' || (c == ' ' && !flat.empty() && flat.back() == ' ')) {
      if (flat.empty() || flat.back() != ' ') flat += ' ';
      continue;
    }
    flat += c;
  }
  return flat;
}

class PrinterOptionsTest : public testing::Test {
 protected:
  PrinterOptionsTest() : source_(work_.File("dots.bmp")) { WriteFileBytes(source_, Dots()); }
  TempDir work_;
  std::string source_;
};

// Accepted options write a stream; refused ones exit 2 with one line in the host's words and
// write nothing.
TEST_F(PrinterOptionsTest, OptionsAcceptedAndRefused) {
  struct Case {
    Subcommand command;
    std::vector<std::string> args;  // SRC and DST are appended
    int exit;
    const char* words;  // "" for none
  };
  const Case cases[] = {
      {logoimg::RunEncode, {"--printer", "escpos-raster", "--band-rows", "8"}, 0, ""},
      {logoimg::RunEncode, {"--printer", "tspl", "--dpi", "300", "--fragment", "on"}, 0, ""},
      {logoimg::RunEncode, {"--printer", "cpcl", "--cpcl-form=binary", "--dpi", "600"}, 0, ""},
      {logoimg::RunEncode, {"--printer", "epl2", "--fragment", "off"}, 0, ""},
      {logoimg::RunEncode, {"--printer", "zpl", "--compression", "acs", "--label-size", "on"}, 0,
       ""},
      {logoimg::RunEncode, {"--printer", "zpl", "--graphic-name", "E:LOGO"}, 0, ""},
      {logoimg::RunLogo, {"--printer", "zpl", "--compression", "acs", "--fragment", "on"}, 0, ""},
      {logoimg::RunLogo, {"--printer", "cpcl", "--dpi", "100"}, 0, ""},
      {logoimg::RunEncode, {"--printer", "escpos-raster", "--band-rows", "0"}, 2,
       "logoimg encode: band-rows is a number from 1 to 255, not '0'"},
      {logoimg::RunEncode, {"--printer", "tspl", "--dpi", "601"}, 2,
       "dpi is a number from 100 to 600, not '601'"},
      {logoimg::RunEncode, {"--printer", "cpcl", "--cpcl-form", "base64"}, 2,
       "cpcl-form is hex or binary, not 'base64'"},
      {logoimg::RunEncode, {"--printer", "epl2", "--fragment", "yes"}, 2,
       "fragment is off or on, not 'yes'"},
      {logoimg::RunEncode, {"--printer", "zpl", "--graphic-name", "NINECHARS"}, 2,
       "graphic-name must be 1 to 8 letters or digits"},
      {logoimg::RunEncode, {"--printer", "tspl", "--compression", "acs"}, 2,
       "compression applies to the printer format zpl only; tspl takes dpi, fragment and align"},
      {logoimg::RunEncode, {"--printer", "star-raster", "--fragment", "on"}, 2,
       "fragment applies to the printer format zpl, tspl, epl2 or cpcl only; star-raster takes "
       "align"},
      {logoimg::RunEncode, {"--printer", "epl2", "--dpi", "300"}, 2,
       "dpi applies to the printer format tspl or cpcl, or with label; epl2 takes it with label only"},
      {logoimg::RunEncode, {"--printer", "zpl", "--fragment", "on", "--label-size", "on"}, 2,
       "label-size applies to a whole label, fragment writes none: choose one"},
      {logoimg::RunLogo, {"--printer", "zpl", "--graphic-name", "LOGO", "--fragment", "on"}, 2,
       "give fragment to the label that prints the stored graphic"},
      {logoimg::RunLogo, {"--printer", "escpos-raster", "--dpi", "300"}, 2,
       "logoimg logo: dpi applies to the printer format tspl or cpcl, or with paper"},
      {logoimg::RunLogo, {"--dpi", "300"}, 2,
       "logoimg logo: --dpi needs --printer tspl or --printer cpcl"},
      {logoimg::RunLogo, {"--fragment", "on"}, 2, "--fragment needs --printer zpl, --printer tspl"},
      {logoimg::RunLogo, {"--printer", "tspl", "--compress", "acs"}, 2,
       "unknown option '--compress'"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const std::string destination = work_.File("out.bin");
    std::filesystem::remove(destination);
    const Outcome run = RunTool(c.command, With(c.args, {source_, destination}));
    EXPECT_EQ(run.exit, c.exit) << run.err;
    EXPECT_EQ(run.out, "");
    if (c.exit == 0) {
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE(ReadFileBytes(destination).has_value());
    } else {
      EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_FALSE(ReadFileBytes(destination).has_value());
    }
  }
}

// encode writes the host's stream of the picture for the same settings, and logo --printer
// the host's stream of its logo bitmap, for each format that came with the label languages.
TEST_F(PrinterOptionsTest, StreamsAreTheHostsForTheSameSettings) {
  struct Case {
    const char* format;
    host::PrinterOptionTexts options;
  };
  const Case cases[] = {
      {"tspl", {{"dpi", "300"}}},
      {"epl2", {{"fragment", "on"}}},
      {"cpcl", {{"cpcl-form", "binary"}, {"dpi", "152"}}},
      {"star-raster", {}},
      {"zpl", {{"compression", "acs"}, {"label-size", "on"}}},
  };
  const std::string logo = work_.File("logo.bmp");
  ASSERT_EQ(RunTool(logoimg::RunLogo, {"--width", "50", source_, logo}).exit, 0);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--printer", c.format};
    for (const auto& [name, value] : c.options) args.insert(args.end(), {"--" + name, value});
    SCOPED_TRACE(testing::PrintToString(args));
    const host::Result<printer::EncodeOptions> settings =
        host::PrinterSettings(c.format, std::nullopt, c.options);
    ASSERT_TRUE(settings) << settings.failure().message;

    host::Result<host::Source> source = host::OpenSource(*ReadFileBytes(source_), {});
    ASSERT_TRUE(source);
    const host::Result<host::Output> expected =
        host::PrintBitmap(std::move(*source), *settings, host::kDefaultSecondColor);
    ASSERT_TRUE(expected) << expected.failure().message;
    const Outcome encoded = RunTool(logoimg::RunEncode, With(args, {source_, "-"}));
    EXPECT_EQ(encoded.exit, 0) << encoded.err;
    EXPECT_EQ(encoded.out, Text(expected->bytes()));

    const host::Result<host::Output> fromLogo = host::PrintLogo(*ReadFileBytes(logo), *settings);
    ASSERT_TRUE(fromLogo) << fromLogo.failure().message;
    const Outcome direct =
        RunTool(logoimg::RunLogo, With({"--width", "50"}, With(args, {source_, "-"})));
    EXPECT_EQ(direct.exit, 0) << direct.err;
    EXPECT_EQ(direct.out, Text(fromLogo->bytes()));
    // The options change the stream: it is not the format's default.
    if (!c.options.empty()) {
      const Outcome plain =
          RunTool(logoimg::RunEncode, {"--printer", c.format, source_, "-"});
      EXPECT_NE(plain.out, encoded.out);
    }
  }
}

// Each option of the table is in the help of logo and encode, with its values and default,
// and the formats that take it.
TEST_F(PrinterOptionsTest, TheHelpListsEveryOptionFromTheTable) {
  for (const Subcommand command : {logoimg::RunLogo, logoimg::RunEncode}) {
    const std::string help = Unwrapped(RunTool(command, {"--help"}).out);
    for (const printer::OptionRow& row : printer::OptionRows()) {
      SCOPED_TRACE(row.name);
      EXPECT_NE(help.find(std::string("--") + row.name + " "), std::string::npos);
      if (row.choices.empty()) {
        EXPECT_NE(help.find(host::PrinterOptionValues(row)), std::string::npos);
      }
      if (*row.defaultValue != '\0') {
        EXPECT_NE(help.find(std::string("(default ") + row.defaultValue + ")"), std::string::npos);
      }
    }
    EXPECT_NE(help.find("--band-rows N rows per GS v 0 command"), std::string::npos) << help;
    EXPECT_NE(help.find("--compression none|acs|z64 "), std::string::npos);
    EXPECT_NE(help.find("(default 203); for tspl and cpcl"), std::string::npos);
  }
}

// zpl-print writes the host's label for the stored graphic, to standard output without DST,
// under the rules of nv-print; in a folder of its own, so that DST reads as a user gives it.
class ZplPrintTest : public ScratchFolder {};

TEST_F(ZplPrintTest, WritesTheLabelOfTheStoredGraphic) {
  WriteFileBytes("picture.bmp", Dots());
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* out;  // standard output, or the words on standard error
  };
  const Case cases[] = {
      {{"--graphic-name", "LOGO"}, 0, "^XA^FO0,0^XGR:LOGO.GRF,1,1^FS^XZ"},
      {{"--graphic-name", "E:LOGO.GRF", "-"}, 0, "^XA^FO0,0^XGE:LOGO.GRF,1,1^FS^XZ"},
      {{"--graphic-name=B:A1", "--fragment", "on"}, 0, "^XGB:A1.GRF,1,1^FS"},
      {{}, 2, "the stored graphic's graphic-name is needed: 1 to 8 letters or digits"},
      {{"--graphic-name", "LOGO", "--compression", "acs"}, 2,
       "the label that prints a stored graphic takes graphic-name and fragment only"},
      {{"--graphic-name", "LO GO"}, 2, "graphic-name must be 1 to 8 letters or digits"},
      {{"--graphic-name", "LOGO", "--key", "L1"}, 2, "unknown option '--key'"},
      {{"--graphic-name", "LOGO", "picture.bmp"}, 2,
       "the destination 'picture.bmp' holds a BMP picture, which a printer stream would "
       "replace; --force replaces it"},
      {{"LOGO"}, 2,
       "there is no file 'LOGO', and 'LOGO' reads as a graphic name: did you mean "
       "--graphic-name LOGO? ./LOGO or --force writes a file of that name"},
      {{"--force", "LOGO"}, 2, "the stored graphic's graphic-name is needed"},
      {{"--graphic-name", "LOGO", "a.zpl", "b.zpl"}, 2, "expected at most DST"},
  };
  const auto before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = RunTool(logoimg::RunZplPrint, c.args);
    EXPECT_EQ(run.exit, c.exit);
    if (c.exit == 0) {
      EXPECT_EQ(run.out, c.out);
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find(c.out), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
  EXPECT_EQ(Snapshot(), before);
  // A file holds the host's label; with --graphic-name, a DST named like a graphic is a file.
  const host::Result<host::Output> label = host::PrintStoredGraphic({{"graphic-name", "LOGO"}});
  ASSERT_TRUE(label);
  for (const char* file : {"label.zpl", "LOGO"}) {
    EXPECT_EQ(RunTool(logoimg::RunZplPrint, {"--graphic-name", "LOGO", file}).exit, 0);
    EXPECT_EQ(Text(*ReadFileBytes(file)), Text(label->bytes()));
  }
}

}  // namespace
}  // namespace dedovezir::test
