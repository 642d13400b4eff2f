// The C interface makes the host layer's bytes: every command, every halftone method with its
// tone settings, both source formats, and every printer format with its options.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/jobs.h"
#include "host/paper_presets.h"
#include "host/printer_options.h"
#include "host/vocabulary.h"
#include "made.h"
#include "support/bmp_builder.h"
#include "support/png_builder.h"
#include "support/sample_sources.h"

namespace dedovezir::test {
namespace {

// The picture is 61 x 37. The {61, 37} given to the host's size rules below, and the height 24
// expected for a 40-wide logo, follow from it and must change with it.
Bytes Bitmap() { return SampleSource24(61, 37, 4); }

// Columns 0, 9, 18, 27 and 36 get alpha 128 and the others 255, so the PNG path also meets pixels
// that are only partly opaque.
Bytes Png() {
  Bytes rgba;
  for (uint32_t y = 0; y < 23; ++y) {
    for (uint32_t x = 0; x < 45; ++x) {
      const Rgb pixel = SamplePixel(static_cast<int32_t>(x), static_cast<int32_t>(y), 45, 7);
      rgba.insert(rgba.end(), {pixel.r, pixel.g, pixel.b,
                               static_cast<uint8_t>(x % 9 == 0 ? 128 : 255)});
    }
  }
  return MakeRgbaPng(45, 23, rgba);
}

// For pictures that are expected to open. It uses EXPECT because gtest's ASSERT works only in
// functions that return void, and the failure text is read only when the check fails.
host::Source Opened(const Bytes& bytes) {
  host::Result<host::Source> source = host::OpenSource(std::span<const uint8_t>(bytes), {});
  EXPECT_TRUE(source) << source.failure().message;
  return std::move(*source);
}

// A failed job is recorded as a test failure and gives empty bytes. The result is copied out
// because callers pass a temporary that is gone once the comparison's statement ends.
Bytes BytesOf(const host::Result<host::Output>& result) {
  EXPECT_TRUE(result) << result.failure().message;
  if (!result) return {};
  return Bytes(result->bytes().begin(), result->bytes().end());
}

// Take runs the lambda before it returns, so capturing the source and options by reference is
// enough.
Made Logo(const Bytes& source, const DedovezirLogoOptions& options) {
  return Take([&](DedovezirOutput* out) {
    return dedovezir_logo(source.data(), source.size(), &options, out);
  });
}

// The record a logo of `options` passes to the host, with its size already known.
LogoImgParam ParamOf(const DedovezirLogoOptions& options, int32_t width, int32_t height) {
  // The braces zero whatever is not set below, so no field reaches the host uninitialised.
  LogoImgParam param{};
  param.width = width;
  param.height = height;
  param.colorCount = options.colorCount;
  // This points into the caller's options and does not copy the colours, so the options must
  // outlive the record.
  param.colors = options.colors;
  param.halftone = options.halftone;
  param.brightness = options.brightness;
  return param;
}

// One set of logo options. Gamma and stretch go into the C record and also, as a separate
// argument, to the host's job, since LogoImgParam as filled by ParamOf carries neither.
struct LogoCase {
  int32_t halftone;
  int32_t colorCount;
  int32_t gamma;
  int32_t stretch;
};

// Builds the list of cases once and runs it on both a BMP and a PNG. The options of each case go
// through the C call and through the host's job, and the two results must be equal byte for byte.
TEST(PrintApiLogo, EveryHalftoneMethodGivesTheHostsBytes) {
  std::vector<LogoCase> cases;
  for (const host::HalftoneName& method : host::Halftones()) {
    for (int32_t colors = 1; colors <= 2; ++colors) {
      cases.push_back({method.value, colors, host::kDefaultGamma, 0});
    }
    // Only methods of the tone pipeline get cases with other tone settings: linear light in one
    // colour and the lowest gamma in two, both stretched. Such a method has four cases for each
    // source, the others two.
    if (method.pipeline == host::HalftonePipeline::kTone) {
      cases.push_back({method.value, 1, host::kLinearLightGamma, 1});
      cases.push_back({method.value, 2, host::kMinGamma, 1});
    }
  }
  for (const Bytes& source : {Bitmap(), Png()}) {
    for (const LogoCase& c : cases) {
      SCOPED_TRACE("halftone " + std::to_string(c.halftone) + ", " +
                   std::to_string(c.colorCount) + " colours, gamma " + std::to_string(c.gamma));
      DedovezirLogoOptions options = LogoOptions();
      options.width = 40;
      options.height = 28;
      options.colorCount = c.colorCount;
      options.colors[0] = 0x000000;
      options.colors[1] = 0x0000FF;
      options.halftone = c.halftone;
      options.brightness = 2;
      options.gamma = c.gamma;
      options.stretch = c.stretch;
      const Made made = Logo(source, options);
      ASSERT_EQ(made.status, DEDOVEZIR_OK) << made.message;
      // Take starts the message at a non-null value, so this shows that a successful call clears
      // it.
      EXPECT_FALSE(made.hadMessage);
      // The C record holds stretch as 0 or 1, and the comparison turns it into the true or false
      // handed to the host.
      EXPECT_EQ(made.bytes, BytesOf(host::RunJob(host::Command::Logo, Opened(source),
                                                 ParamOf(options, 40, 28),
                                                 {c.gamma, c.stretch == 1})));
    }
  }
}

// A side of 0 in the C record means that it is not given. The four sizes cover both sides open,
// each side open alone, and both given.
TEST(PrintApiLogo, AnUnsetSideFollowsThePicturesProportions) {
  // (given width, given height) -> the size the host's rule gives.
  const struct {
    int32_t width, height;
  } sizes[] = {{0, 0}, {30, 0}, {0, 11}, {100, 7}};
  const Bytes source = Bitmap();
  for (const auto& size : sizes) {
    DedovezirLogoOptions options = LogoOptions();
    options.width = size.width;
    options.height = size.height;
    // The host's rule marks an open side with an empty optional, so each 0 is translated here. The
    // expected size comes from that rule and is not worked out again in the test.
    const host::Result<host::PictureSize> expected = host::LogoSize(
        size.width ? std::optional<int32_t>(size.width) : std::nullopt,
        size.height ? std::optional<int32_t>(size.height) : std::nullopt, {61, 37});
    ASSERT_TRUE(expected);
    const Made made = Logo(source, options);
    ASSERT_EQ(made.status, DEDOVEZIR_OK) << made.message;
    EXPECT_EQ(made.bytes,
              BytesOf(host::RunJob(host::Command::Logo, Opened(source),
                                   ParamOf(options, expected->width, expected->height))));
    // Bytes 18 and 22 of a BMP file are biWidth and biHeight: 14 bytes of file header, then 4 of
    // biSize, then the two sides. Reading them checks the size apart from the comparison of the
    // bytes.
    EXPECT_EQ(I32At(made.bytes, 18), expected->width);
    EXPECT_EQ(I32At(made.bytes, 22), expected->height);
  }
}

TEST(PrintApiPictures, ResizeBrightnessAndExtractionGiveTheHostsBytes) {
  const Bytes source = SampleSource8(50, 31, 2);
  DedovezirResizeOptions resize;
  // The record is uninitialised until this call, so init has to come before any field is set; the
  // records below follow the same order.
  ASSERT_EQ(dedovezir_init_resize_options(&resize, sizeof resize), DEDOVEZIR_OK);
  resize.width = 77;
  resize.height = 20;
  DedovezirBrightnessOptions brightness;
  ASSERT_EQ(dedovezir_init_brightness_options(&brightness, sizeof brightness), DEDOVEZIR_OK);
  brightness.brightness = 5;
  DedovezirExtractOptions extract1, extract8;
  ASSERT_EQ(dedovezir_init_extract_options(&extract1, sizeof extract1), DEDOVEZIR_OK);
  extract1.width = 33;
  extract1.height = 19;
  extract1.keys[0] = kSampleColors[0];
  // The copy brings over the initialised record with its size, sides and first key, so extract8
  // needs no init call of its own and differs only in what is set next. It has to come after
  // extract1 is filled.
  extract8 = extract1;
  extract8.colorCount = 2;
  extract8.keys[1] = kSampleColors[1];
  extract8.pixelFormat = DEDOVEZIR_PIXEL_FORMAT_8BIT;

  // The calls run while this table is built, before the loop, so each options record must be
  // complete by here. The loop then only compares what was made with the host's job on the same
  // source.
  const struct {
    const char* name;
    Made made;
    host::Command command;
    LogoImgParam param;
  } cases[] = {
      {"resize", Take([&](DedovezirOutput* out) {
         return dedovezir_resize(source.data(), source.size(), &resize, out);
       }),
       host::Command::Resize, SizeParam(77, 20)},
      {"brightness", Take([&](DedovezirOutput* out) {
         return dedovezir_brightness(source.data(), source.size(), &brightness, out);
       }),
       host::Command::Brightness, BrightnessParam(5)},
      {"extract 1-bit", Take([&](DedovezirOutput* out) {
         // The host's record for this case takes extract1.keys itself as its colour list, so
         // extract1 has to stay alive and unchanged until the loop is done.
         return dedovezir_extract(source.data(), source.size(), &extract1, out);
       }),
       host::Command::Extract, {33, 19, 1, extract1.keys, 0, 0, 2}},
      {"extract 8-bit", Take([&](DedovezirOutput* out) {
         return dedovezir_extract(source.data(), source.size(), &extract8, out);
       }),
       host::Command::Extract, ExtractParam(33, 19, 256)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.made.status, DEDOVEZIR_OK) << c.made.message;
    EXPECT_EQ(c.made.bytes, BytesOf(host::RunJob(c.command, Opened(source), c.param)));
  }
}

// The first row has alpha 255, 128 and 0, so opaque, half transparent and clear pixels are all
// met. The padding bytes are 9, which would show up as a pixel if rows were taken to be 12 bytes
// apart.
TEST(PrintApiPictures, AHostsPixelsBecomeTheHostsBitmap) {
  // Two rows of three RGBA pixels, each row padded to 16 bytes.
  const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 9,
                        10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
  // The last row carries no padding: 16 bytes for the first row and 3 x 4 for the second make 28,
  // and the call must accept that length.
  const Made made = Take([&](DedovezirOutput* out) {
    return dedovezir_bitmap_from_pixels(3, 2, pixels.data(), pixels.size(), 16, 4, out);
  });
  ASSERT_EQ(made.status, DEDOVEZIR_OK) << made.message;
  EXPECT_EQ(made.bytes, BytesOf(host::BitmapFromPixels(3, 2, pixels, 16, 4)));
}

// One stream of each format with its options left as they are and, for each option it takes,
// one for each value other than its default: every choice, the far end of a number's range,
// a name by the rule.
struct StreamCase {
  std::string format;
  // Name and value pairs. The option under test comes first, as the trace prints only the first
  // pair; a size that it needs follows.
  std::vector<std::pair<std::string, std::string>> options;
};

// Takes an option as one of three kinds: a list of choices, a name checked by a rule, or a number
// in a range. A list may give several values, the other two kinds give one.
std::vector<std::string> OtherValues(const printer::OptionRow& option) {
  std::vector<std::string> values;
  if (!option.choices.empty()) {
    for (const char* choice : option.choices) {
      // Wrapped in std::string so that the texts are compared and not two pointers.
      if (std::string(choice) == option.defaultValue) continue;
      // z64 is tried only where the printer library reports that it has it.
      if (std::string(choice) == "z64" && !printer::HasZ64()) continue;
      values.emplace_back(choice);
    }
  } else if (option.rule != nullptr) {
    values.emplace_back("LOGO");
  } else {
    const std::string max = std::to_string(option.max);
    // The maximum is used unless it is the default. With a range of 0 to 15, a default of 8 gives
    // 15 and a default of 15 gives 0.
    values.push_back(max == option.defaultValue ? std::to_string(option.min) : max);
  }
  return values;
}

// Walks every format against every option row and keeps the options the format takes. New formats
// and options in those tables are therefore tested without a change here.
std::vector<StreamCase> EveryFormat() {
  std::vector<StreamCase> cases;
  for (const printer::FormatRow& row : printer::Formats()) {
    cases.push_back({row.name, {}});
    for (const printer::OptionRow& option : printer::OptionRows()) {
      if (!printer::Takes(&row, option.option)) continue;
      for (const std::string& value : OtherValues(option)) {
        cases.push_back({row.name, {{option.name, value}}});
        // A label's place, and a Star raster logo's, are against the paper or label's width.
        if (option.option == printer::Option::kAlign) {
          // A format row without framing gets a label size, the others a paper width. The pair is
          // added to the case just pushed, after its align value.
          cases.back().options.emplace_back(row.framing == nullptr ? "label" : "paper",
                                            row.framing == nullptr ? "4x6in" : "58mm");
        }
      }
    }
  }
  return cases;
}

// The C record with the lists it points to. The texts stay in the StreamCase, which must outlive
// this object. Use it in place: the record of a copy would still point into the first object's
// lists.
struct PrinterRecord {
  std::vector<const char*> names, values;
  DedovezirPrinterOptions record;
  explicit PrinterRecord(const StreamCase& c) : record(PrinterOptions(c.format.c_str())) {
    for (const auto& [name, value] : c.options) {
      names.push_back(name.c_str());
      values.push_back(value.c_str());
    }
    // The list pointers are taken only after the loop, because push_back may move a vector's
    // storage. With no options the count is 0.
    record.optionCount = static_cast<uint32_t>(names.size());
    record.optionNames = names.data();
    record.optionValues = values.data();
  }
};

// Gives the host the same format and texts that PrinterRecord puts in the C record, so both sides
// start from one case.
host::Result<printer::EncodeOptions> SettingsOf(const StreamCase& c) {
  host::PrinterOptionTexts texts(c.options.begin(), c.options.end());
  return host::PrinterSettings(c.format, std::nullopt, texts);
}

// For each case checks two routes to the printer: the logo stream made in one call, and the logo
// bitmap made first and then encoded. Each is compared with the host's bytes, and then the two
// with each other.
TEST(PrintApiStreams, EveryFormatAndItsOptionsGiveTheHostsStreams) {
  const Bytes source = Bitmap();
  for (const StreamCase& c : EveryFormat()) {
    SCOPED_TRACE(c.format + (c.options.empty() ? "" : " " + c.options[0].first + " " +
                                                         c.options[0].second));
    const PrinterRecord printer(c);
    const host::Result<printer::EncodeOptions> chosen = SettingsOf(c);
    ASSERT_TRUE(chosen) << chosen.failure().message;
    const printer::EncodeOptions& settings = *chosen;
    // Formats that print two colours get a two-colour logo, so that their second colour is
    // exercised as well.
    const bool twoColor = settings.format->twoColors;
    DedovezirLogoOptions options = LogoOptions();
    // The height stays open and follows the picture: 40 x 37 / 61 is about 24.3, hence the 24
    // given to the host below.
    options.width = 40;
    options.colorCount = twoColor ? 2 : 1;
    options.colors[1] = 0x0000FF;
    options.halftone = DEDOVEZIR_HALFTONE_ATKINSON;

    const Made stream = Take([&](DedovezirOutput* out) {
      return dedovezir_logo_stream(source.data(), source.size(), &options, &printer.record, out);
    });
    ASSERT_EQ(stream.status, DEDOVEZIR_OK) << stream.message;
    const Bytes logo = BytesOf(host::RunJob(host::Command::Logo, Opened(source),
                                            ParamOf(options, 40, 24), {}));
    EXPECT_EQ(stream.bytes, BytesOf(host::PrintLogo(logo, settings)));

    // The logo bitmap encoded as a picture prints the same dots.
    const Made encoded = Take([&](DedovezirOutput* out) {
      return dedovezir_encode(logo.data(), logo.size(), &printer.record, out);
    });
    ASSERT_EQ(encoded.status, DEDOVEZIR_OK) << encoded.message;
    // The host is told the second colour, the same value the logo was made with. The C call is
    // given none here, so for two-colour formats equal bytes also check the colour it uses by
    // default.
    EXPECT_EQ(encoded.bytes, BytesOf(host::PrintBitmap(Opened(logo), settings, 0x0000FF)));
    EXPECT_EQ(encoded.bytes, stream.bytes);
  }
}

// Covers two paper widths and two label sizes, with inches as well as millimetres. The host first
// turns the preset into a logo size, then the logo of that size is the expected picture.
TEST(PrintApiStreams, APaperOrLabelPresetSizesALogoWhoseSidesAreLeftOpen) {
  const Bytes source = Bitmap();
  const struct {
    const char* format;
    const char* option;
    const char* value;
  } presets[] = {{"escpos-raster", "paper", "80mm"}, {"star-raster", "paper", "58mm"},
                 {"zpl", "label", "50x30mm"}, {"tspl", "label", "2x1in"}};
  for (const auto& preset : presets) {
    SCOPED_TRACE(std::string(preset.format) + " " + preset.option + " " + preset.value);
    const StreamCase c{preset.format, {{preset.option, preset.value}}};
    const PrinterRecord printer(c);
    const host::Result<printer::EncodeOptions> settings = SettingsOf(c);
    ASSERT_TRUE(settings) << settings.failure().message;
    const host::Result<host::PictureSize> size = host::PresetLogoSize(
        {settings->paperWidth, settings->labelHeight}, std::nullopt, std::nullopt, {61, 37});
    ASSERT_TRUE(size);
    // Guards the expectation itself: each preset must make the logo wider than the 61-pixel
    // picture, so that the picture's own size cannot pass for the preset's.
    EXPECT_GT(size->width, 61);
    const DedovezirLogoOptions options = LogoOptions();
    const Made stream = Take([&](DedovezirOutput* out) {
      return dedovezir_logo_stream(source.data(), source.size(), &options, &printer.record, out);
    });
    ASSERT_EQ(stream.status, DEDOVEZIR_OK) << stream.message;
    const Bytes logo = BytesOf(host::RunJob(host::Command::Logo, Opened(source),
                                            ParamOf(options, size->width, size->height), {}));
    EXPECT_EQ(stream.bytes, BytesOf(host::PrintLogo(logo, *settings)));
  }
}

TEST(PrintApiStreams, TheStoredPicturesCommandsGiveTheHostsBytes) {
  const Made stored = Take([](DedovezirOutput* out) { return dedovezir_stored_logo("A7", out); });
  ASSERT_EQ(stored.status, DEDOVEZIR_OK) << stored.message;
  EXPECT_EQ(stored.bytes, BytesOf(host::PrintStoredLogo({'A', '7'})));
  // A null key stands for the host's default key.
  const Made byDefault =
      Take([](DedovezirOutput* out) { return dedovezir_stored_logo(nullptr, out); });
  EXPECT_EQ(byDefault.bytes, BytesOf(host::PrintStoredLogo(printer::kDefaultNvKey)));

  const char* names[] = {"graphic-name", "fragment"};
  const char* values[] = {"E:LOGO.GRF", "on"};
  // Both arrays hold two entries on each pass. With a count of 1 the second must not be read, so
  // fragment=on may show up only on the second pass.
  for (uint32_t count : {1u, 2u}) {
    DedovezirPrinterOptions printer = PrinterOptions("zpl");
    printer.optionCount = count;
    printer.optionNames = names;
    printer.optionValues = values;
    const Made label =
        Take([&](DedovezirOutput* out) { return dedovezir_stored_graphic(&printer, out); });
    ASSERT_EQ(label.status, DEDOVEZIR_OK) << label.message;
    host::PrinterOptionTexts texts;
    for (uint32_t i = 0; i < count; ++i) texts.emplace(names[i], values[i]);
    EXPECT_EQ(label.bytes, BytesOf(host::PrintStoredGraphic(texts)));
  }
}

TEST(PrintApiVocabulary, TheWordsAreTheHostsAndTheVersionTheProjects) {
  EXPECT_STREQ(dedovezir_version(), DEDOVEZIR_VERSION);
  // The names keep the LOGOIMG_ prefix although the C constants begin with DEDOVEZIR_.
  EXPECT_STREQ(dedovezir_status_name(DEDOVEZIR_ERR_FORMAT), "LOGOIMG_ERR_FORMAT");
  EXPECT_STREQ(dedovezir_status_words(DEDOVEZIR_OK), "done");
  // A number that is no status still gives a text, not a null pointer.
  EXPECT_STREQ(dedovezir_status_name(12345), "unknown status");
  const Made described = Take([](DedovezirOutput* out) { return dedovezir_describe(out); });
  ASSERT_EQ(described.status, DEDOVEZIR_OK);
  const std::string text(described.bytes.begin(), described.bytes.end());
  for (const printer::FormatRow& row : printer::Formats()) {
    // The quotes are part of the search, so a format name that is only a piece of a longer word
    // does not count as found.
    EXPECT_NE(text.find(std::string("\"") + row.name + "\""), std::string::npos) << row.name;
  }
}

}  // namespace
}  // namespace dedovezir::test
