// Paper and label presets: the printable dots of each paper at each resolution, label sizes
// in millimetres and inches, the words of every refusal, the logo's size a preset gives, and
// the presets through the printer settings every front end uses.
#include <gtest/gtest.h>

#include <string>

#include "host/paper_presets.h"
#include "host/printer_options.h"

namespace dedovezir::test {
namespace {

using host::PresetDots;

// Hands back a reference into the preset table, so the table has to outlive the call. ADD_FAILURE
// marks the test as failed without leaving the function, and the first paper is then returned only
// so that the caller has something to go on with; the table must not be empty.
const host::PaperPreset& Paper(const char* name) {
  for (const host::PaperPreset& paper : host::PaperPresets()) {
    if (std::string(paper.name) == name) return paper;
  }
  ADD_FAILURE() << "no paper " << name;
  return host::PaperPresets()[0];
}

TEST(PaperPresets, PrintableDotsAcross) {
  // The widths printers are known by.
  EXPECT_EQ(host::PaperDots(Paper("80mm"), 203), 576u);
  // One printable width has to explain both 80mm rows. At 203 dpi 576 dots are 576 * 25.4 / 203 =
  // 72.07 mm and 568 dots are 71.07 mm, so the width lies between those two; 512 dots at 180 dpi,
  // 72.25 mm, cover it as well.
  EXPECT_EQ(host::PaperDots(Paper("80mm"), 180), 512u);
  EXPECT_EQ(host::PaperDots(Paper("58mm"), 203), 384u);
  EXPECT_EQ(host::PaperDots(Paper("112mm"), 203), 832u);
  // Every other one follows the same rule: the printable width, rounded up to whole bytes.
  for (const host::PaperPreset& paper : host::PaperPresets()) {
    for (const uint32_t dpi : host::PresetDpis()) {
      SCOPED_TRACE(std::string(paper.name) + " at " + std::to_string(dpi));
      // The three checks below pin the value down without repeating the formula: it is a multiple
      // of 8, it covers the printable width, and eight dots fewer would not. 254.0 / dpi / 10 is
      // the size of one dot in millimetres.
      const uint32_t dots = host::PaperDots(paper, dpi);
      EXPECT_EQ(dots % 8, 0u);
      EXPECT_GE(dots * 254.0 / dpi / 10, paper.printableMm);
      EXPECT_LT((dots - 8) * 254.0 / dpi / 10, paper.printableMm);
    }
  }
}

TEST(PaperPresets, SizesAndRefusals) {
  // In a refused row `dots` stays at its default and is not compared, and `words` may be just a
  // part of the message.
  struct Case {
    const char* paper;  // nullptr: not given
    const char* label;
    const char* dpi;
    PresetDots dots;
    const char* words;  // "" when accepted
  };
  // Label sides are rounded to the nearest dot and not to whole bytes: 100 mm at 203 dpi is 799.2,
  // so 799, and 2.25 in is 456.75, so 457. Without a dpi 203 is used, as 4 in giving 812 shows.
  // The resolution is judged by what it goes with: 152 is accepted for a label but refused for the
  // 80mm paper.
  const Case cases[] = {
      {"80mm", nullptr, nullptr, {576, 0}, ""},
      {"58mm", nullptr, "180", {344, 0}, ""},
      {"112mm", nullptr, "300", {1232, 0}, ""},
      {nullptr, "4x6in", nullptr, {812, 1218}, ""},
      {nullptr, "4x6in", "300", {1200, 1800}, ""},
      {nullptr, "100x150mm", "203", {799, 1199}, ""},
      {nullptr, "2.25x1.25in", "203", {457, 254}, ""},
      {nullptr, "50.8x25.4mm", "152", {304, 152}, ""},
      {nullptr, nullptr, nullptr, {0, 0}, ""},
      {"76mm", nullptr, nullptr, {}, "paper is 58mm, 80mm or 112mm, not '76mm'"},
      {"80mm", nullptr, "152", {}, "dpi is 180, 203 or 300, not '152'"},
      {"80mm", nullptr, "two hundred", {}, "dpi is 180, 203 or 300, not 'two hundred'"},
      {nullptr, "4x6in", "601", {}, "dpi is 180, 203 or 300 (or for a label a number from 100 to 600)"},
      {nullptr, "4x6", nullptr, {}, "label is WIDTHxHEIGHT in mm or in"},
      {nullptr, "4in", nullptr, {}, "label is WIDTHxHEIGHT in mm or in"},
      {nullptr, "4.125x6in", nullptr, {}, "up to two decimals"},
      {nullptr, "-4x6in", nullptr, {}, "not '-4x6in'"},
      {nullptr, "4.x6in", nullptr, {}, "label is WIDTHxHEIGHT"},
      {nullptr, "0x6in", nullptr, {}, "label 0x6in at 203 dpi is not 1 to 32000 dots each way"},
      {nullptr, "99999x1in", nullptr, {}, "is not 1 to 32000 dots each way"},
      {"80mm", "4x6in", nullptr, {}, "paper is for receipt printers and label for label printers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paper ? c.paper : "-") + " " + (c.label ? c.label : "-") + " " +
                 (c.dpi ? c.dpi : "-"));
    // A null pointer must become nullopt here, because a string_view cannot be built from one. The
    // views point at string literals, so they stay valid through the call.
    const auto given = [](const char* text) {
      return text ? std::optional<std::string_view>(text) : std::nullopt;
    };
    const host::Result<PresetDots> dots =
        host::PresetSize(given(c.paper), given(c.label), given(c.dpi));
    if (*c.words == '\0') {
      ASSERT_TRUE(dots) << dots.failure().message;
      EXPECT_EQ(dots->width, c.dots.width);
      EXPECT_EQ(dots->height, c.dots.height);
    } else {
      ASSERT_FALSE(dots);
      EXPECT_TRUE(dots.failure().byOption);
      // A search and not a comparison, since several rows name only the part of the message that
      // matters to them.
      EXPECT_NE(dots.failure().message.find(c.words), std::string::npos)
          << dots.failure().message;
    }
  }
}

TEST(PaperPresets, TheLogoSizeAPresetGives) {
  struct Case {
    PresetDots preset;
    std::optional<int32_t> width, height;
    host::PictureSize own, made;
  };
  // The preset acts as a box whose height of 0 sets no bound. In the first row 576 wide gives 600
  // * 576 / 1200 = 288 high. In the short label's row a square picture 812 wide would also be 812
  // high, beyond 203, so both sides become 203. A width or height given by the caller replaces the
  // preset's, and the other side follows in proportion.
  const Case cases[] = {
      {{576, 0}, {}, {}, {1200, 600}, {576, 288}},     // the paper's width, in proportion
      {{576, 0}, 300, {}, {1200, 600}, {300, 150}},    // --width first
      {{576, 0}, {}, 100, {1200, 600}, {200, 100}},    // --height first
      {{812, 1218}, {}, {}, {1000, 500}, {812, 406}},  // a label across
      {{812, 203}, {}, {}, {1000, 1000}, {203, 203}},  // a short label: its height decides
      {{0, 0}, {}, {}, {1000, 500}, {1000, 500}},      // no preset: the picture's own size
  };
  for (const Case& c : cases) {
    const host::Result<host::PictureSize> made =
        host::PresetLogoSize(c.preset, c.width, c.height, c.own);
    ASSERT_TRUE(made) << made.failure().message;
    EXPECT_EQ(made->width, c.made.width);
    EXPECT_EQ(made->height, c.made.height);
  }
}

TEST(PaperPresets, ThroughThePrinterSettings) {
  // Every case below goes through this one call, so the option names and their texts are checked
  // just as a front end would pass them.
  const auto settings = [](const char* format, host::PrinterOptionTexts texts) {
    return host::PrinterSettings(format, std::nullopt, texts);
  };
  // No dpi is given, so the width is that of 58mm paper at 203 dpi. The label height stays 0, as a
  // paper has no set length.
  const auto paper = settings("escpos-raster", {{"paper", "58mm"}, {"align", "center"}});
  ASSERT_TRUE(paper) << paper.failure().message;
  EXPECT_EQ(paper->paperWidth, 384u);
  EXPECT_EQ(paper->labelHeight, 0u);
  // dpi goes into a stream that takes it, and sizes the label too.
  const auto tspl = settings("tspl", {{"label", "4x6in"}, {"dpi", "300"}});
  ASSERT_TRUE(tspl) << tspl.failure().message;
  EXPECT_EQ(tspl->dpi, 300u);
  EXPECT_EQ(tspl->paperWidth, 1200u);
  EXPECT_EQ(tspl->labelHeight, 1800u);
  // zpl is not among the formats that the dpi refusal below names, yet dpi is accepted here
  // because it comes with a label and sizes it: 4 in * 300 = 1200 dots.
  const auto zpl = settings("zpl", {{"label", "4x6in"}, {"dpi", "300"}});
  ASSERT_TRUE(zpl) << zpl.failure().message;
  EXPECT_EQ(zpl->paperWidth, 1200u);
  struct Refused {
    const char* format;
    host::PrinterOptionTexts texts;
    const char* words;
  };
  // Some rows also fix which complaint wins. "middle" on zpl comes without a label, yet the bad
  // value is reported and not the absent size; "right" is a good value, so there the absent size
  // is reported. The misspelt "papers" is answered with the list of options, of which the row
  // checks the end.
  const Refused refused[] = {
      {"zpl", {{"paper", "80mm"}}, "paper is for the receipt formats (escpos-raster"},
      {"escpos-raster", {{"label", "4x6in"}}, "label is for the label formats (zpl, tspl"},
      {"escpos-raster", {{"dpi", "203"}}, "dpi applies to the printer format tspl or cpcl, or with paper"},
      {"escpos-raster", {{"paper", "80 mm"}}, "paper is 58mm, 80mm or 112mm, not '80 mm'"},
      {"star-raster", {{"paper", "80mm"}, {"cut", "on"}}, "cut applies to the printer format"},
      {"zpl", {{"align", "middle"}}, "align is left, center or right, not 'middle'"},
      {"zpl", {{"align", "right"}}, "align places the logo on the label: give the label's size"},
      {"escpos-raster", {{"feed", "-1"}}, "feed is a number from 0 to 255, not '-1'"},
      {"escpos-raster", {{"papers", "80mm"}}, "cut, paper or label)"},
  };
  for (const Refused& r : refused) {
    const auto result = settings(r.format, r.texts);
    ASSERT_FALSE(result) << r.words;
    EXPECT_TRUE(result.failure().byOption);
    EXPECT_NE(result.failure().message.find(r.words), std::string::npos)
        << result.failure().message;
  }
}

}  // namespace
}  // namespace dedovezir::test
