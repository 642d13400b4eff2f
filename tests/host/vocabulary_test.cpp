// The words the front ends take from their users.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>

#include "host/vocabulary.h"

namespace dedovezir::test {
namespace {

// Checks the parsers and range checks of host/vocabulary.h, mostly through tables of input and
// expected result. Colours, halftone names, tone options, logo sizes and printer options each have
// their own tests, which share no state. The parsers of colours and halftones answer with an empty
// optional when they refuse. LogoSize and PrinterOptions give a failure with words instead, and
// CheckToneOptions gives a failure only when something is wrong.
TEST(Vocabulary, Colours) {
  const struct {
    const char* text;
    // Empty where the text must be refused; 0 could not say so, since it is black.
    std::optional<uint32_t> value;
  } cases[] = {
      {"black", 0x000000}, {"red", 0x0000FF},    {"blue", 0xFF0000},     {"white", 0xFFFFFF},
      {"0xff", 0xFF},      {"0X00ff00", 0xFF00}, {"0xFFFFFFFF", 0xFFFFFFFF},
      {"0x", {}},          {"0x123456789", {}},  {"0x-1", {}},           {"0x 1", {}},
      {"Red", {}},         {"", {}},             {"12", {}},
  };
  // Names are matched by case ("Red" fails) but the 0x prefix is not. One to eight hex digits must
  // follow it with no sign or space, and a plain number such as 12 is refused.
  for (const auto& c : cases) {
    EXPECT_EQ(host::ParseColor(c.text), c.value) << c.text;
  }
  EXPECT_TRUE(host::PrintsAsItself(0x0000FF));
  // One step away from red is already another colour, so the match is exact.
  EXPECT_FALSE(host::PrintsAsItself(0x0000FE));
  EXPECT_FALSE(host::PrintsAsItself(0xFFFFFF));
}

TEST(Vocabulary, Halftones) {
  EXPECT_EQ(host::ParseHalftone("grey"), LOGOIMG_HALFTONE_GREY);
  EXPECT_EQ(host::ParseHalftone("1"), LOGOIMG_HALFTONE_ORDERED_DITHER);
  EXPECT_EQ(host::ParseHalftone("diffusion"), LOGOIMG_HALFTONE_ERROR_DIFFUSION);
  // A number must be one of the listed values; 3 lies in the gap between 2 and 16.
  EXPECT_FALSE(host::ParseHalftone("3"));
  EXPECT_FALSE(host::ParseHalftone("gray"));
  EXPECT_EQ(host::HalftoneChoices(),
            "grey, dither, diffusion, threshold, bayer, floyd-steinberg, atkinson, jarvis or dbs "
            "(or 0, 1, 2, 16, 17, 18, 19, 20 or 21)");
}

// The exports' methods keep their values and road; the tone-keeping ones lie past every
// LOGOIMG_HALFTONE_* value, so that the exports refuse them.
TEST(Vocabulary, ToneKeepingHalftones) {
  // The order counts as well: the loop below compares row by row with Halftones(), and the list of
  // choices above runs in the same order.
  const struct {
    const char* name;
    int32_t value;
    host::HalftonePipeline pipeline;
  } rows[] = {
      {"grey", LOGOIMG_HALFTONE_GREY, host::HalftonePipeline::kExport},
      {"dither", LOGOIMG_HALFTONE_ORDERED_DITHER, host::HalftonePipeline::kExport},
      {"diffusion", LOGOIMG_HALFTONE_ERROR_DIFFUSION, host::HalftonePipeline::kExport},
      {"threshold", 16, host::HalftonePipeline::kTone},
      {"bayer", 17, host::HalftonePipeline::kTone},
      {"floyd-steinberg", 18, host::HalftonePipeline::kTone},
      {"atkinson", 19, host::HalftonePipeline::kTone},
      {"jarvis", 20, host::HalftonePipeline::kTone},
      {"dbs", 21, host::HalftonePipeline::kTone},
  };
  // Must stay an assert, because the loop indexes Halftones() by the length of this table. A
  // method added there needs a row here.
  ASSERT_EQ(host::Halftones().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const host::HalftoneName& row = host::Halftones()[i];
    EXPECT_STREQ(row.name, rows[i].name);
    EXPECT_EQ(row.value, rows[i].value);
    EXPECT_EQ(row.pipeline, rows[i].pipeline) << row.name;
    EXPECT_EQ(host::IsToneHalftone(row.value), rows[i].pipeline == host::HalftonePipeline::kTone);
    EXPECT_EQ(host::ParseHalftone(row.name), row.value);
  }
  // 22 is one past the last tone-keeping value, 21.
  EXPECT_FALSE(host::IsToneHalftone(22));
  EXPECT_FALSE(host::IsToneHalftone(-1));
}

TEST(Vocabulary, ToneOptionsOutOfRangeAreRefusedInWords) {
  // The result is an optional failure, so false here means the options are accepted.
  EXPECT_FALSE(host::CheckToneOptions({}));
  EXPECT_FALSE(host::CheckToneOptions({host::kMinGamma, true}));
  EXPECT_FALSE(host::CheckToneOptions({host::kMaxGamma, false}));
  // One step outside each end, 24 and 401, then zero and a negative number.
  for (const int32_t gamma : {host::kMinGamma - 1, host::kMaxGamma + 1, 0, -100}) {
    const std::optional<host::Failure> refused = host::CheckToneOptions({gamma, false});
    ASSERT_TRUE(refused) << gamma;
    EXPECT_EQ(refused->status, Status::ParamError);
    EXPECT_TRUE(refused->byOption);
    EXPECT_EQ(refused->message, "the gamma must be 25 to 400 (hundredths: 100 ink cover equal to "
                                "darkness, 220 linear light), not " + std::to_string(gamma));
  }
}

// With one side given, the other is scaled by the picture's own 300 x 200 and rounded to nearest:
// 576 * 200 / 300 = 384, and 1 * 200 / 300 = 0.67 becomes 1. With neither given the own size is
// used, and with both given they stand even when the proportions change, as 20 x 30 does.
TEST(Vocabulary, LogoSizeKeepsTheProportionsOfOneGivenSide) {
  const host::PictureSize own{300, 200};
  const struct {
    std::optional<int32_t> width, height;
    int32_t wantWidth, wantHeight;
  } cases[] = {
      {{}, {}, 300, 200},     {576, {}, 576, 384}, {{}, 100, 150, 100},
      {1, {}, 1, 1},          {577, {}, 577, 385},  // 384.67 rounds up
      {20, 30, 20, 30},
  };
  for (const auto& c : cases) {
    const host::Result<host::PictureSize> size = host::LogoSize(c.width, c.height, own);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, c.wantWidth);
    EXPECT_EQ(size->height, c.wantHeight);
  }
  // A picture twice as tall as wide would need a height of 2 * 2147483647, which does not fit in
  // int32_t, so the size is refused rather than wrapped.
  const host::Result<host::PictureSize> tooTall = host::LogoSize(INT32_MAX, {}, {1, 2});
  ASSERT_FALSE(tooTall);
  EXPECT_TRUE(tooTall.failure().byOption);
  EXPECT_NE(tooTall.failure().message.find("give both the width and the height"),
            std::string::npos);
}

TEST(Vocabulary, PrinterOptionsAndKeys) {
  host::Result<printer::EncodeOptions> nv = host::PrinterOptions("escpos-nv", "A7");
  ASSERT_TRUE(nv);
  EXPECT_STREQ(nv->format->name, "escpos-nv");
  EXPECT_EQ(nv->key, (printer::NvKey{'A', '7'}));
  // With no key given, even a format that takes none carries the default key; only a key given
  // explicitly is refused for zpl.
  host::Result<printer::EncodeOptions> plain = host::PrinterOptions("zpl", std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->key, printer::kDefaultNvKey);

  // The last row's key has two characters, yet 0x7f, a control character, is refused with the same
  // words as a key that is too short.
  const struct {
    const char* format;
    std::optional<std::string_view> key;
    const char* words;
  } refused[] = {
      {"escpos", {}, "unknown printer format 'escpos' (escpos-raster, "},
      {"zpl", "L1", "a key applies to the printer format escpos-nv only"},
      {"escpos-nv", "L", "the key must be two characters"},
      {"escpos-nv", "L\x7f", "the key must be two characters"},
  };
  for (const auto& c : refused) {
    const host::Result<printer::EncodeOptions> options = host::PrinterOptions(c.format, c.key);
    ASSERT_FALSE(options) << c.format;
    EXPECT_EQ(options.failure().status, Status::ParamError);
    EXPECT_TRUE(options.failure().byOption);
    // Only the start is compared, so the first row need not repeat the whole list of formats.
    EXPECT_EQ(options.failure().message.rfind(c.words, 0), 0u) << options.failure().message;
  }
}

}  // namespace
}  // namespace dedovezir::test
