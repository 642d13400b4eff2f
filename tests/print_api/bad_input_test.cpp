// Whatever a caller passes, each call answers with a status and one line, and no bytes: null
// pointers, records of a size this library does not take, unknown values, lengths that run
// past memory, refused options.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "made.h"
#include "support/bmp_builder.h"
#include "support/sample_sources.h"

namespace dedovezir::test {
namespace {

// A static picture, so the pointers the cases capture stay valid for as long as the tests run. Its
// 20 by 10 pixels make 200, one more than the limit of 199 that one case sets.
const Bytes& Source() {
  static const Bytes source = SampleSource24(20, 10, 1);
  return source;
}

using Call = std::function<int32_t(DedovezirOutput*)>;

// Builds a call from an otherwise good record with one change applied, so the refusal can be put
// down to that change. The record is made afresh inside each call and lives until the call
// returns; the change is captured by value because the lambda outlives this function.
Call LogoWith(std::function<void(DedovezirLogoOptions&)> change) {
  return [change](DedovezirOutput* out) {
    DedovezirLogoOptions options = LogoOptions();
    change(options);
    return dedovezir_logo(Source().data(), Source().size(), &options, out);
  };
}

// The same for printer records. The format is escpos-raster unless the change replaces it, which
// decides which options and keys the cases below may expect to be refused.
Call EncodeWith(std::function<void(DedovezirPrinterOptions&)> change) {
  return [change](DedovezirOutput* out) {
    DedovezirPrinterOptions printer = PrinterOptions("escpos-raster");
    change(printer);
    return dedovezir_encode(Source().data(), Source().size(), &printer, out);
  };
}

// One refused call, with the status it must return and a fragment its message must contain.
// Matching a fragment leaves the rest of the wording free to change.
struct BadCase {
  const char* name;
  Call call;
  int32_t status;
  const char* words;  // part of the line
};

// The printer record holds plain pointers to these arrays, so they have static storage and outlast
// the lambdas that fill the record in.
const char* const kOneName[] = {"dpi"};
const char* const kTwice[] = {"band-rows", "band-rows"};
const char* const kValues[] = {"9", "9"};
const char* const kNullEntry[] = {nullptr};

// The lambdas capture the data pointer and size by value. The locals they come from are gone when
// the calls run, but the bytes belong to the static source and remain.
std::vector<BadCase> BadCases() {
  const uint8_t* data = Source().data();
  const size_t size = Source().size();
  return {
      {"null source", [](DedovezirOutput* out) {
         const DedovezirLogoOptions options = LogoOptions();
         // The length is not zero, so the null pointer itself is the reason, and it has a status
         // of its own: ERR_SOURCE rather than ERR_PARAM.
         return dedovezir_logo(nullptr, 10, &options, out);
       }, DEDOVEZIR_ERR_SOURCE, "no source bytes"},
      {"length past memory", [data](DedovezirOutput* out) {
         const DedovezirLogoOptions options = LogoOptions();
         // Adding SIZE_MAX - 3 to an address of 4 or more wraps past the top of the address space.
         // The call has to notice this from pointer and length alone, before it reads near the
         // supposed end.
         return dedovezir_logo(data, SIZE_MAX - 3, &options, out);
       }, DEDOVEZIR_ERR_PARAM, "runs past the end of memory"},
      {"empty source", [data](DedovezirOutput* out) {
         const DedovezirLogoOptions options = LogoOptions();
         // A real pointer with length 0 counts as a source that is not a BMP, so the status is
         // ERR_FORMAT, unlike the null pointer above.
         return dedovezir_logo(data, 0, &options, out);
       }, DEDOVEZIR_ERR_FORMAT, "is not a BMP"},
      {"truncated source", [data, size](DedovezirOutput* out) {
         const DedovezirLogoOptions options = LogoOptions();
         return dedovezir_logo(data, size / 2, &options, out);
       }, DEDOVEZIR_ERR_FORMAT, "the source"},
      {"more pixels than maxPixels", LogoWith([](auto& o) { o.maxPixels = 199; }),
       DEDOVEZIR_ERR_FORMAT, "more than the limit of 199; maxPixels raises the limit"},
      {"null logo record", [data, size](DedovezirOutput* out) {
         return dedovezir_logo(data, size, nullptr, out);
       }, DEDOVEZIR_ERR_PARAM, "no DedovezirLogoOptions record"},
      {"logo record too small", LogoWith([](auto& o) { o.size = 4; }), DEDOVEZIR_ERR_PARAM,
       "DedovezirLogoOptions record's size is 4 bytes"},
      {"logo record too large", LogoWith([](auto& o) { o.size += 4; }), DEDOVEZIR_ERR_PARAM,
       "a newer header than this library"},
      {"unknown halftone", LogoWith([](auto& o) { o.halftone = 3; }), DEDOVEZIR_ERR_PARAM,
       "halftone 3 is unknown; give grey"},
      {"negative halftone", LogoWith([](auto& o) { o.halftone = -1; }), DEDOVEZIR_ERR_PARAM,
       "halftone -1 is unknown"},
      {"halftone past the methods", LogoWith([](auto& o) { o.halftone = 22; }),
       DEDOVEZIR_ERR_PARAM, "halftone 22 is unknown"},
      {"three colours", LogoWith([](auto& o) { o.colorCount = 3; }), DEDOVEZIR_ERR_PARAM,
       "colorCount is 3"},
      {"white print colour", LogoWith([](auto& o) { o.colors[0] = 0xFFFFFF; }),
       DEDOVEZIR_ERR_PARAM, "colors '0x00FFFFFF': white is the paper's colour"},
      {"brightness 0", LogoWith([](auto& o) { o.brightness = 0; }), DEDOVEZIR_ERR_PARAM,
       "brightness is 0; give 1 to 5"},
      {"gamma out of range", LogoWith([](auto& o) { o.gamma = 24; }), DEDOVEZIR_ERR_PARAM,
       "gamma"},
      {"gamma with the exports' method", LogoWith([](auto& o) {
         // The method is set together with gamma because the refusal concerns the pair; a record
         // as init leaves it has the DBS method and a gamma of 100.
         o.halftone = DEDOVEZIR_HALFTONE_DITHER;
         o.gamma = 220;
       }), DEDOVEZIR_ERR_PARAM, "gamma"},
      {"stretch with the exports' method", LogoWith([](auto& o) {
         o.halftone = DEDOVEZIR_HALFTONE_GREY;
         // 1 is a legal value for stretch, so it is the method beside it that causes the refusal;
         // the next case covers a value that is wrong by itself.
         o.stretch = 1;
       }), DEDOVEZIR_ERR_PARAM, "stretch"},
      {"stretch neither 0 nor 1", LogoWith([](auto& o) { o.stretch = 2; }), DEDOVEZIR_ERR_PARAM,
       "stretch is 2"},
      {"negative width", LogoWith([](auto& o) { o.width = -2; }), DEDOVEZIR_ERR_PARAM,
       "width -2"},
      {"proportion past 32 bits", LogoWith([](auto& o) { o.height = INT32_MAX; }),
       DEDOVEZIR_ERR_PARAM, "more than 2147483647"},
      {"null printer record", [data, size](DedovezirOutput* out) {
         return dedovezir_encode(data, size, nullptr, out);
       }, DEDOVEZIR_ERR_PARAM, "no DedovezirPrinterOptions record"},
      {"printer record too small", EncodeWith([](auto& p) { p.size = 0; }),
       DEDOVEZIR_ERR_PARAM, "record's size is 0 bytes"},
      {"null format", EncodeWith([](auto& p) { p.format = nullptr; }), DEDOVEZIR_ERR_PARAM,
       "no printer format"},
      {"unknown format", EncodeWith([](auto& p) { p.format = "escpos-rastr"; }),
       DEDOVEZIR_ERR_PARAM, "escpos-rastr"},
      {"unknown twoColor", EncodeWith([](auto& p) { p.twoColor = 7; }), DEDOVEZIR_ERR_PARAM,
       "twoColor is 7"},
      {"white second colour", EncodeWith([](auto& p) { p.secondColor = 0xFFFFFF; }),
       DEDOVEZIR_ERR_PARAM, "secondColor '0x00FFFFFF'"},
      {"key for a format without one", EncodeWith([](auto& p) { p.key = "L1"; }),
       DEDOVEZIR_ERR_PARAM, "key"},
      {"options without names", EncodeWith([](auto& p) { p.optionCount = 1; }),
       DEDOVEZIR_ERR_PARAM, "optionCount is 1, but optionNames or optionValues is a null"},
      {"a null option name", EncodeWith([](auto& p) {
         // Both arrays are present here and the null is inside the names, so the message can give
         // the index of the entry, 0. The case before has a count but no arrays.
         p.optionCount = 1;
         p.optionNames = kNullEntry;
         p.optionValues = kValues;
       }), DEDOVEZIR_ERR_PARAM, "printer option 0 has a null name or value"},
      {"an option twice", EncodeWith([](auto& p) {
         // Both entries carry the same value, 9, so a repeated name is refused even when the two
         // do not contradict each other.
         p.optionCount = 2;
         p.optionNames = kTwice;
         p.optionValues = kValues;
       }), DEDOVEZIR_ERR_PARAM, "band-rows is given twice"},
      {"an option of another format", EncodeWith([](auto& p) {
         // dpi is a known option, but not one of escpos-raster, so the message says where it
         // applies instead of calling it unknown.
         p.optionCount = 1;
         p.optionNames = kOneName;
         p.optionValues = kValues;
       }), DEDOVEZIR_ERR_PARAM, "dpi applies to the printer format"},
      {"two colours for a one-colour format", [data, size](DedovezirOutput* out) {
         // Two colours are a valid logo record, as only the third is refused above. The error
         // arises from combining it with zpl, so it takes the call that receives both records.
         DedovezirLogoOptions options = LogoOptions();
         options.colorCount = 2;
         options.colors[1] = 0x0000FF;
         const DedovezirPrinterOptions printer = PrinterOptions("zpl");
         return dedovezir_logo_stream(data, size, &options, &printer, out);
       }, DEDOVEZIR_ERR_PARAM, "zpl"},
      {"too wide for the format", [data, size](DedovezirOutput* out) {
         // The source is only 20 pixels wide; it is the requested output width of 3000 that the
         // printer format refuses, and the message repeats the number.
         DedovezirLogoOptions options = LogoOptions();
         options.width = 3000;
         const DedovezirPrinterOptions printer = PrinterOptions("escpos-graphics");
         return dedovezir_logo_stream(data, size, &options, &printer, out);
       }, DEDOVEZIR_ERR_PARAM, "3000"},
      {"stored logo key of one character",
       [](DedovezirOutput* out) { return dedovezir_stored_logo("L", out); }, DEDOVEZIR_ERR_PARAM,
       "two characters"},
      {"stored graphic without a name", [](DedovezirOutput* out) {
         const DedovezirPrinterOptions printer = PrinterOptions("zpl");
         return dedovezir_stored_graphic(&printer, out);
       }, DEDOVEZIR_ERR_PARAM, "graphic-name"},
      {"stored graphic of another format", [](DedovezirOutput* out) {
         const DedovezirPrinterOptions printer = PrinterOptions("tspl");
         return dedovezir_stored_graphic(&printer, out);
       }, DEDOVEZIR_ERR_PARAM, "zpl only"},
      {"resize without a size", [data, size](DedovezirOutput* out) {
         // Init succeeds but leaves width and height at 0, so a freshly filled record is not
         // usable until the caller sets both sides.
         DedovezirResizeOptions options;
         dedovezir_init_resize_options(&options, sizeof options);
         return dedovezir_resize(data, size, &options, out);
       }, DEDOVEZIR_ERR_PARAM, "width 0 x height 0: both are pixels"},
      {"resize record too large", [data, size](DedovezirOutput* out) {
         // The first field is the record's size. The record takes 16 bytes, so one more gives the
         // 17 that the message must quote.
         DedovezirResizeOptions options{sizeof options + 1, 5, 5, 0};
         return dedovezir_resize(data, size, &options, out);
       }, DEDOVEZIR_ERR_PARAM, "DedovezirResizeOptions record's size is 17 bytes"},
      {"brightness 6", [data, size](DedovezirOutput* out) {
         // 6 is the first value above the accepted range of 1 to 5; the logo case with 0 covers
         // the other end.
         DedovezirBrightnessOptions options{sizeof options, 6, 0};
         return dedovezir_brightness(data, size, &options, out);
       }, DEDOVEZIR_ERR_PARAM, "brightness is 6"},
      {"null brightness record", [data, size](DedovezirOutput* out) {
         return dedovezir_brightness(data, size, nullptr, out);
       }, DEDOVEZIR_ERR_PARAM, "no DedovezirBrightnessOptions record"},
      {"unknown pixel format", [data, size](DedovezirOutput* out) {
         DedovezirExtractOptions options;
         dedovezir_init_extract_options(&options, sizeof options);
         // A valid size is set first, since the zero sides left by init could be refused before
         // the pixel format is looked at.
         options.width = options.height = 4;
         options.pixelFormat = 8;
         return dedovezir_extract(data, size, &options, out);
       }, DEDOVEZIR_ERR_PARAM, "pixelFormat is 8"},
      {"extraction without keys", [data, size](DedovezirOutput* out) {
         DedovezirExtractOptions options;
         dedovezir_init_extract_options(&options, sizeof options);
         options.width = options.height = 4;
         options.colorCount = 0;
         return dedovezir_extract(data, size, &options, out);
       }, DEDOVEZIR_ERR_PARAM, "colorCount is 0"},
      {"null pixels", [](DedovezirOutput* out) {
         // The other arguments describe a correct single RGB pixel of 3 bytes in a 3-byte row, so
         // only the null pointer is wrong. As with a null source, the status is ERR_SOURCE.
         return dedovezir_bitmap_from_pixels(1, 1, nullptr, 3, 3, 3, out);
       }, DEDOVEZIR_ERR_SOURCE, "no pixels"},
      {"pixels past memory", [data](DedovezirOutput* out) {
         return dedovezir_bitmap_from_pixels(1, 1, data, SIZE_MAX, 3, 3, out);
       }, DEDOVEZIR_ERR_PARAM, "runs past the end of memory"},
      {"rows longer than the pixels", [data](DedovezirOutput* out) {
         // A row of 4 RGB pixels takes 12 bytes, so 1000 rows need 12000, while 64 bytes hold only
         // five whole rows. The call must refuse from the numbers before it reads a sixth.
         return dedovezir_bitmap_from_pixels(4, 1000, data, 64, 12, 3, out);
       }, DEDOVEZIR_ERR_PARAM, "fewer than the picture's size needs"},
      {"two channels", [data](DedovezirOutput* out) {
         // Four bytes are enough for one pixel of two channels, so the channel count is the only
         // thing left to refuse.
         return dedovezir_bitmap_from_pixels(1, 1, data, 4, 4, 2, out);
       }, DEDOVEZIR_ERR_PARAM, "3 (RGB) or 4 (RGBA)"},
      {"a side past a bitmap's size", [data](DedovezirOutput* out) {
         // The 16 bytes are far too few for this width as well, yet the message must name the
         // side, so that limit is reported ahead of the missing pixels.
         return dedovezir_bitmap_from_pixels(UINT32_MAX, 1, data, 16, 16, 3, out);
       }, DEDOVEZIR_ERR_PARAM, "too large for a bitmap"},
  };
}

// Runs every case through the same checks: expected status, no data, and a message that is
// present, contains the case's words, ends in the status and has no line break. The status check
// prints the message, which tells which rule answered when the wrong one did.
TEST(PrintApiBadInput, EachIsAStatusAndOneLineAndNoBytes) {
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.name);
    const Made made = Take(c.call);
    EXPECT_EQ(made.status, c.status) << made.message;
    EXPECT_FALSE(made.hadData);
    // An assertion rather than an expectation, because the checks below read the message. A
    // failure here ends the whole test, leaving later cases unrun.
    ASSERT_TRUE(made.hadMessage);
    EXPECT_NE(made.message.find(c.words), std::string::npos) << made.message;
    // The ending is built from the expected status, its name first and then its number, in
    // brackets. A message that closes with another status therefore fails even if its words match.
    const std::string ending = std::string(" (") + dedovezir_status_name(c.status) + ", " +
                               std::to_string(c.status) + ")";
    EXPECT_TRUE(made.message.ends_with(ending)) << made.message;
    EXPECT_EQ(made.message.find('\n'), std::string::npos) << made.message;
  }
}

// The option records are valid, so the null output record is the only fault. With nowhere to put a
// message, the return value is all the caller gets.
TEST(PrintApiBadInput, WithoutAnOutputRecordTheStatusSaysSo) {
  const DedovezirLogoOptions options = LogoOptions();
  const DedovezirPrinterOptions printer = PrinterOptions("zpl");
  EXPECT_EQ(dedovezir_logo(Source().data(), Source().size(), &options, nullptr),
            DEDOVEZIR_ERR_OUTPUT);
  EXPECT_EQ(dedovezir_encode(Source().data(), Source().size(), &printer, nullptr),
            DEDOVEZIR_ERR_OUTPUT);
  // The key is null as well; the missing output record takes precedence over it.
  EXPECT_EQ(dedovezir_stored_logo(nullptr, nullptr), DEDOVEZIR_ERR_OUTPUT);
  EXPECT_EQ(dedovezir_describe(nullptr), DEDOVEZIR_ERR_OUTPUT);
  // Release accepts a null pointer and a record that holds nothing, and may be repeated on the
  // same record, so callers can clean up without tracking whether a call succeeded.
  dedovezir_release(nullptr);
  DedovezirOutput cleared{nullptr, 0, nullptr};
  dedovezir_release(&cleared);
  dedovezir_release(&cleared);
}

// Init writes into memory the caller describes by size, so a wrong size must be refused without a
// write. The test places a marked field behind the record to catch an overrun, then checks the
// defaults that a correct size produces.
TEST(PrintApiBadInput, InitRefusesSizesItDoesNotTakeAndFillsOnlyTheCallersBytes) {
  EXPECT_EQ(dedovezir_init_logo_options(nullptr, sizeof(DedovezirLogoOptions)),
            DEDOVEZIR_ERR_PARAM);
  struct {
    DedovezirLogoOptions options;
    uint32_t after;
  } padded{};
  padded.after = 0xA5A5A5A5;
  // The size of the whole struct is larger than the record, as a caller built with a newer header
  // would pass. Filling that many bytes would overwrite the marker.
  EXPECT_EQ(dedovezir_init_logo_options(&padded.options, sizeof padded),
            DEDOVEZIR_ERR_PARAM);
  EXPECT_EQ(dedovezir_init_logo_options(&padded.options, 3), DEDOVEZIR_ERR_PARAM);
  EXPECT_EQ(padded.after, 0xA5A5A5A5u);
  // Still the zero from the struct's initialisation: neither refused call wrote the size field.
  EXPECT_EQ(padded.options.size, 0u);
  ASSERT_EQ(dedovezir_init_logo_options(&padded.options, sizeof padded.options), DEDOVEZIR_OK);
  EXPECT_EQ(padded.after, 0xA5A5A5A5u);
  EXPECT_EQ(padded.options.size, sizeof(DedovezirLogoOptions));
  EXPECT_EQ(padded.options.halftone, DEDOVEZIR_HALFTONE_DBS);
  EXPECT_EQ(padded.options.brightness, 3);
  EXPECT_EQ(padded.options.gamma, 100);

  DedovezirPrinterOptions printer;
  // One byte short is refused just as 3 bytes were. The record is uninitialised at this point, so
  // its fields are read only after the successful call below.
  EXPECT_EQ(dedovezir_init_printer_options(&printer, sizeof printer - 1), DEDOVEZIR_ERR_PARAM);
  ASSERT_EQ(dedovezir_init_printer_options(&printer, sizeof printer), DEDOVEZIR_OK);
  // There is no default format: a record that init has just filled is refused by encoding until
  // the caller names one.
  EXPECT_EQ(printer.format, nullptr);
  EXPECT_EQ(printer.secondColor, 0x0000FFu);
  EXPECT_EQ(printer.twoColor, 1);
  DedovezirExtractOptions extract;
  // Both remaining kinds of record are tried at an extreme, size 0 here and UINT32_MAX below. They
  // stay uninitialised, so only the status is checked.
  EXPECT_EQ(dedovezir_init_extract_options(&extract, 0), DEDOVEZIR_ERR_PARAM);
  DedovezirBrightnessOptions brightness;
  EXPECT_EQ(dedovezir_init_brightness_options(&brightness, UINT32_MAX), DEDOVEZIR_ERR_PARAM);
}

}  // namespace
}  // namespace dedovezir::test
