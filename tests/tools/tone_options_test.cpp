// logoimg logo's halftone methods and tone settings: the bytes of the host's job for the same
// method and settings (the default method among them, and with --printer), and every
// refusal of a method or a setting a usage error in the host's words, with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/jobs.h"
#include "run_tool.h"
#include "support/bmp_builder.h"
#include "support/files.h"

namespace dedovezir::test {
namespace {

// Gradients within 40 to 200 of each channel and a red disc: room for a levels stretch.
Bytes Picture() {
  // The 53 x 29 size bounds the gradients: x ends at 52 and y at 28, so red peaks at 40 + 52 * 3 =
  // 196 and green at 40 + 28 * 5 = 180, and neither cast to uint8_t cuts a value.
  return Make24(53, 29, [](int32_t x, int32_t y) {
    // The strict comparison keeps the disc within x 26 to 44 and y 5 to 23, wholly inside the
    // picture.
    if ((x - 35) * (x - 35) + (y - 14) * (y - 14) < 100) return Rgb{200, 60, 60};
    return Rgb{static_cast<uint8_t>(40 + x * 3), static_cast<uint8_t>(40 + y * 5), 120};
  });
}

// Copies by iterator range, so zero bytes in a bitmap or a printer stream survive and the result
// compares with the captured output.
std::string Text(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

class ToneOptionsTest : public testing::Test {
 protected:
  ToneOptionsTest() : source_(work_.File("picture.bmp")) { WriteFileBytes(source_, Picture()); }

  // The host's logo of the picture at its own size.
  std::string HostLogo(int32_t halftone, int32_t colorCount, const host::ToneOptions& tone) {
    // Opens the source afresh for every call, because the job below consumes it.
    host::Result<host::Source> source = host::OpenSource(*ReadFileBytes(source_), {});
    EXPECT_TRUE(source);
    // A colorCount of 1 uses black alone; 2 adds the second entry, which answers to red in
    // "--colors black,red".
    const uint32_t colors[2] = {0x000000, 0x0000FF};
    LogoImgParam param{};
    param.width = source->size.width;
    param.height = source->size.height;
    param.colorCount = colorCount;
    param.colors = colors;
    param.halftone = halftone;
    // No case passes --brightness, so both sides must work at the default.
    param.brightness = host::kDefaultBrightness;
    // The size has to be copied into param before this line moves the source away.
    const host::Result<host::Output> logo =
        host::RunJob(host::Command::Logo, std::move(*source), param, tone);
    // ASSERT macros need a void function, so a failed job is recorded here and yields an empty
    // string.
    EXPECT_TRUE(logo) << logo.failure().message;
    return logo ? Text(logo->bytes()) : "";
  }

  // Must stay declared before source_, whose initializer calls work_.File().
  TempDir work_;
  std::string source_;
};

TEST_F(ToneOptionsTest, LogosAreTheHostsForTheSameSettings) {
  // The bare numbers are the methods as --halftone numbers them: 17 is bayer, 18 floyd-steinberg,
  // 20 jarvis. An empty tone stands for the defaults, so "darkness" with "off" must equal giving
  // neither setting.
  const struct Case {
    std::vector<std::string> args;
    int32_t halftone;
    int32_t colorCount;
    host::ToneOptions tone;
  } cases[] = {
      {{}, host::kDefaultHalftone, 1, {}},
      {{"--halftone", "dither"}, LOGOIMG_HALFTONE_ORDERED_DITHER, 1, {}},
      {{"--halftone", "floyd-steinberg", "--gamma", "linear", "--stretch", "on"}, 18, 1,
       {host::kLinearLightGamma, true}},
      {{"--gamma", "60"}, host::kDefaultHalftone, 1, {60, false}},
      {{"--halftone", "bayer", "--gamma", "darkness", "--stretch", "off"}, 17, 1, {}},
      {{"--halftone=jarvis", "--gamma=300", "--colors", "black,red"}, 20, 2, {300, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = RunTool(logoimg::RunLogo, With(c.args, {source_, "-"}));
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, HostLogo(c.halftone, c.colorCount, c.tone));
  }
  // The settings are read: each one changes the dots of the default method.
  const std::string plain = RunTool(logoimg::RunLogo, {source_, "-"}).out;
  // Without these two checks, the comparisons above would also pass if the command and the host
  // both ignored a setting.
  EXPECT_NE(RunTool(logoimg::RunLogo, {"--gamma", "linear", source_, "-"}).out, plain);
  EXPECT_NE(RunTool(logoimg::RunLogo, {"--stretch", "on", source_, "-"}).out, plain);
  // With a printer, the stream of the same logo.
  const std::string logo = work_.File("logo.bmp");
  ASSERT_EQ(RunTool(logoimg::RunLogo, {"--halftone", "atkinson", "--gamma", "150", source_, logo})
                .exit,
            0);
  const host::Result<printer::EncodeOptions> zpl = host::PrinterOptions("zpl", std::nullopt);
  ASSERT_TRUE(zpl);
  // Starts from the finished bitmap, so the method and gamma are not given again; the --printer
  // run below has to repeat those of the run that wrote it.
  const host::Result<host::Output> stream = host::PrintLogo(*ReadFileBytes(logo), *zpl);
  ASSERT_TRUE(stream);
  EXPECT_EQ(RunTool(logoimg::RunLogo, {"--halftone", "atkinson", "--gamma", "150", "--printer",
                                       "zpl", source_, "-"})
                .out,
            Text(stream->bytes()));
}

TEST_F(ToneOptionsTest, RefusalsAreUsageErrorsInTheHostsWords) {
  // Ends just before the refused value, which each row appends in quotes; 24 and 401 lie one step
  // outside the range.
  const std::string gamma =
      "logoimg logo: --gamma must be a whole number from 25 to 400 (hundredths; 100 or "
      "darkness, ink cover equal to darkness; 220 or linear, linear light), not ";
  const std::string toneOnly =
      " is read by the tone-keeping methods only (threshold, bayer, floyd-steinberg, atkinson, "
      "jarvis or dbs); ";
  // Any mention of a tone option counts: "--stretch off" is refused with grey though off is the
  // default. The order of options does not matter, and method 2 is reported by its name,
  // diffusion. In the last row the method is refused before the gamma of 9, itself out of range,
  // and before --stretch.
  const struct Case {
    std::vector<std::string> args;
    std::string words;
  } cases[] = {
      {{"--halftone", "stipple"},
       "logoimg logo: --halftone must be grey, dither, diffusion, threshold, bayer, "
       "floyd-steinberg, atkinson, jarvis or dbs (or 0, 1, 2, 16, 17, 18, 19, 20 or 21), not "
       "'stipple' (try 'logoimg logo --help')\n"},
      {{"--halftone", "3"}, "logoimg logo: --halftone must be grey, dither, diffusion,"},
      {{"--gamma", "24"}, gamma + "'24' (try 'logoimg logo --help')\n"},
      {{"--gamma", "401"}, gamma + "'401'"},
      {{"--gamma", "2.2"}, gamma + "'2.2'"},
      {{"--gamma", ""}, gamma + "''"},
      {{"--halftone", "dbs", "--stretch", "1"},
       "logoimg logo: --stretch must be off or on, not '1'"},
      {{"--halftone", "dither", "--gamma", "100"},
       "logoimg logo: --gamma" + toneOnly +
           "dither keeps the four C functions' pipeline, which has no such setting: leave "
           "--gamma out or choose one of those methods (try 'logoimg logo --help')\n"},
      {{"--halftone", "grey", "--stretch", "off"}, "logoimg logo: --stretch" + toneOnly + "grey"},
      {{"--stretch", "on", "--halftone", "2"}, "logoimg logo: --stretch" + toneOnly + "diffusion"},
      {{"--halftone", "diffusion", "--gamma", "9", "--stretch", "on"},
       "logoimg logo: --gamma" + toneOnly},
  };
  const std::string destination = work_.File("out.bmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = RunTool(logoimg::RunLogo, With(c.args, {source_, destination}));
    EXPECT_EQ(run.exit, 2);
    EXPECT_EQ(run.out, "");
    // Searching from position 0 only makes this a prefix test, so a row may give just the start of
    // its message.
    EXPECT_EQ(run.err.rfind(c.words, 0), 0u) << run.err;
    // The prefix test would miss extra lines after the first, so the newlines are counted too.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(destination));
  }
}

TEST_F(ToneOptionsTest, TheHelpNamesTheDefaultAndTheExportsMethod) {
  std::string help;
  for (const char c : RunTool(logoimg::RunLogo, {"--help"}).out) {
    // Folds each run of spaces and newlines into one space, so "a", a line break, an indent and
    // "b" become "a b" and the phrases below are found wherever the help wraps. The empty() test
    // must come first, as back() needs a character.
    if (c == '\n' || c == ' ') {
      if (help.empty() || help.back() != ' ') help += ' ';
    } else {
      help += c;
    }
  }
  EXPECT_NE(help.find("Default: dbs, the method that keeps the tones of logos and photos best"),
            std::string::npos);
  EXPECT_NE(help.find("--halftone dither makes what the library's four C functions make"),
            std::string::npos);
  EXPECT_NE(help.find("--gamma G"), std::string::npos);
  EXPECT_NE(help.find("--stretch off|on"), std::string::npos);
}

}  // namespace
}  // namespace dedovezir::test
