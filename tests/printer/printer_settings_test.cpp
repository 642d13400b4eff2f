// The printer options through the host layer, as front ends give them in words: what each
// format takes, the refusals by option that name the accepted values, the label of a stored
// ZPL graphic, and the options in the vocabulary's description.
#include <gtest/gtest.h>

#include <string>

#include "host/description.h"
#include "host/printer_options.h"

namespace dedovezir::test {
namespace {

// The second argument is the key of a stored logo; the other formats here get std::nullopt for it.
TEST(PrinterSettings, OptionsByName) {
  const host::Result<printer::EncodeOptions> raster =
      host::PrinterSettings("escpos-raster", std::nullopt, {{"band-rows", "64"}});
  ASSERT_TRUE(raster) << raster.failure().message;
  EXPECT_EQ(raster->bandRows, 64u);
  const host::Result<printer::EncodeOptions> zpl = host::PrinterSettings(
      "zpl", std::nullopt, {{"compression", "acs"}, {"graphic-name", "logo"}});
  ASSERT_TRUE(zpl) << zpl.failure().message;
  EXPECT_EQ(zpl->compression, printer::ZplCompression::kAcs);
  // The name is stored completed, with drive and extension added and its lower case kept, which is
  // the form that Encode demands of this field.
  EXPECT_EQ(zpl->graphicName, "R:logo.GRF");
  const host::Result<printer::EncodeOptions> cpcl = host::PrinterSettings(
      "cpcl", std::nullopt, {{"cpcl-form", "binary"}, {"dpi", "300"}, {"fragment", "on"}});
  ASSERT_TRUE(cpcl) << cpcl.failure().message;
  EXPECT_EQ(cpcl->cpclForm, printer::CpclForm::kBinary);
  EXPECT_EQ(cpcl->dpi, 300u);
  EXPECT_TRUE(cpcl->fragment);
  // The two characters of the text become the two parts of the key, in that order.
  const host::Result<printer::EncodeOptions> nv = host::PrinterSettings("escpos-nv", "A7", {});
  ASSERT_TRUE(nv);
  EXPECT_EQ(nv->key, (printer::NvKey{'A', '7'}));
}

// These refusals come from the option texts alone, before there is any picture to encode.
TEST(PrinterSettings, RefusalsByOptionNameTheAcceptedValues) {
  struct Case {
    const char* format;
    host::PrinterOptionTexts options;
    const char* words;
  };
  // A value refused as text is quoted, as in not '0', whereas Encode, which sees only the number,
  // writes it without quotes. For an option of another format the message names both the formats
  // that take it and what the chosen format takes.
  const Case cases[] = {
      {"escpos-raster", {{"band-rows", "0"}}, "band-rows is a number from 1 to 255, not '0'"},
      {"escpos-raster", {{"band-rows", "256"}}, "band-rows is a number from 1 to 255, not '256'"},
      {"tspl", {{"compression", "acs"}},
       "compression applies to the printer format zpl only; tspl takes dpi, fragment and align"},
      {"star-raster", {{"fragment", "on"}},
       "fragment applies to the printer format zpl, tspl, epl2 or cpcl only; star-raster takes "
       "align"},
      {"zpl", {{"graphic-name", "TOO-LONG-NAME"}}, "graphic-name must be 1 to 8 letters or digits"},
      {"zpl", {{"compression", "z65"}}, "compression is none, acs or z64, not 'z65'"},
      {"zpl", {{"graphic-name", "LOGO"}, {"fragment", "on"}},
       "give fragment to the label that prints the stored graphic"},
      {"zpl", {{"fragment", "on"}, {"label-size", "on"}}, "choose one"},
      {"zpl", {{"colour", "red"}}, "unknown printer option 'colour' (dpi, band-rows"},
      {"tspl", {{"dpi", "1200"}}, "dpi is a number from 100 to 600"},
      {"laser", {}, "unknown printer format 'laser'"},
  };
  for (const Case& c : cases) {
    const host::Result<printer::EncodeOptions> refused =
        host::PrinterSettings(c.format, std::nullopt, c.options);
    ASSERT_FALSE(refused) << c.words;
    EXPECT_EQ(refused.failure().status, Status::ParamError);
    // Expected for an unknown format and an unknown option name too, not just for a bad value.
    EXPECT_TRUE(refused.failure().byOption);
    EXPECT_NE(refused.failure().message.find(c.words), std::string::npos)
        << refused.failure().message;
  }
}

// Z64 needs zlib: a build without it refuses the option in words.
TEST(PrinterSettings, Z64WhereTheBuildHasZlib) {
  const host::Result<printer::EncodeOptions> z64 =
      host::PrinterSettings("zpl", std::nullopt, {{"compression", "z64"}});
  // Both outcomes are right, depending on the build, so the test follows HasZ64 and is never
  // skipped. The refusal is compared whole, because it has to offer acs as the way out.
  if (printer::HasZ64()) {
    ASSERT_TRUE(z64) << z64.failure().message;
    EXPECT_EQ(z64->compression, printer::ZplCompression::kZ64);
  } else {
    ASSERT_FALSE(z64);
    EXPECT_TRUE(z64.failure().byOption);
    EXPECT_EQ(z64.failure().message,
              "compression z64 needs zlib, which this build has none of: use acs");
  }
}

TEST(PrinterSettings, StoredGraphicLabel) {
  // No format is passed: a stored graphic is always recalled by a zpl label.
  const host::Result<host::Output> label = host::PrintStoredGraphic({{"graphic-name", "LOGO"}});
  ASSERT_TRUE(label) << label.failure().message;
  EXPECT_EQ(std::string(label->bytes().begin(), label->bytes().end()),
            "^XA^FO0,0^XGR:LOGO.GRF,1,1^FS^XZ");
  const host::Result<host::Output> field =
      host::PrintStoredGraphic({{"graphic-name", "E:LOGO"}, {"fragment", "on"}});
  ASSERT_TRUE(field) << field.failure().message;
  EXPECT_EQ(std::string(field->bytes().begin(), field->bytes().end()), "^XGE:LOGO.GRF,1,1^FS");
  // In turn: no name at all, a name with a wrong extension, and two options that do not belong to
  // a recall, compression because the graphic is already stored and dpi because zpl does not take
  // it.
  for (const host::PrinterOptionTexts& bad :
       {host::PrinterOptionTexts{}, host::PrinterOptionTexts{{"graphic-name", "A.B"}},
        host::PrinterOptionTexts{{"graphic-name", "LOGO"}, {"compression", "acs"}},
        host::PrinterOptionTexts{{"graphic-name", "LOGO"}, {"dpi", "300"}}}) {
    const host::Result<host::Output> refused = host::PrintStoredGraphic(bad);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.failure().byOption) << refused.failure().message;
  }
}

// Looks for pieces of the JSON text, not the whole, so new entries do not break it. Within a piece
// the order counts: a format's options must be listed exactly as shown.
TEST(PrinterSettings, TheVocabularyDescribesEveryOption) {
  const std::string text = host::DescribeVocabulary();
  // The limits min and max are written as numbers but the default as a string, "255", in the same
  // form as the text an option takes.
  for (const char* part :
       {"\"name\":\"escpos-raster\"", "\"options\":[\"band-rows\",\"align\",\"init\",\"feed\",\"cut\",\"paper\"]",
        "\"options\":[\"compression\",\"graphic-name\",\"fragment\",\"label-size\",\"align\",\"label\"]",
        "\"options\":[\"dpi\",\"fragment\",\"cpcl-form\",\"align\",\"label\"]", "\"printerOptions\":[",
        "{\"name\":\"band-rows\"", "\"min\":1,\"max\":255,\"default\":\"255\"",
        "\"choices\":[\"none\",\"acs\",\"z64\"],\"default\":\"none\"", "\"rule\":\"1 to 8 letters"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // The same wording appears in the refusals above, so a change to it shows up in both tests.
  EXPECT_EQ(host::PrinterOptionValues(printer::RowOf(printer::Option::kBandRows)),
            "a number from 1 to 255");
  EXPECT_EQ(host::PrinterOptionValues(printer::RowOf(printer::Option::kCompression)),
            "none, acs or z64");
}

}  // namespace
}  // namespace dedovezir::test
