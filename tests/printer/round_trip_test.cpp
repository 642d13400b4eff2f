// Every format read back: what the reader finds in a stream is the picture that was encoded,
// over random pictures, sizes around each band and strip boundary, and both colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "printer/printer_encoder.h"
#include "printer/stream_reader.h"

namespace dedovezir::test {
namespace {

using printer::DotPlanes;
using printer::Format;
using printer::RowBytes;

// Random dots, the padding bits past the width set as well (they must never print).
DotPlanes RandomPicture(uint32_t width, uint32_t height, bool twoColor, std::mt19937& random) {
  // The second plane stays empty for a one-colour picture; only a two-colour picture gets it sized
  // to match the first.
  DotPlanes planes{width, height, {}, {}};
  const size_t bytes = static_cast<size_t>(RowBytes(width) * height);
  std::uniform_int_distribution<int> byte(0, 255);
  planes.first.resize(bytes);
  for (uint8_t& b : planes.first) b = static_cast<uint8_t>(byte(random));
  if (twoColor) {
    planes.second.resize(bytes);
    // A dot prints in one colour only.
    for (size_t i = 0; i < bytes; ++i) {
      // Clearing the bits already set in the first plane keeps the planes disjoint, padding
      // included: first 0xF0 and a random 0xAA leave 0x0A.
      planes.second[i] = static_cast<uint8_t>(byte(random) & ~planes.first[i]);
    }
  }
  return planes;
}

// A plane with padding bits cleared, what a printer is meant to print; empty when nothing
// prints (a stream need not store a blank plane).
std::vector<uint8_t> Printed(const std::vector<uint8_t>& plane, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = plane;
  const uint64_t rowBytes = RowBytes(width);
  if (width % 8 != 0 && !out.empty()) {
    for (uint64_t y = 0; y < height; ++y) {
      // The last byte of each row keeps its width % 8 high bits. For width 9, 0xFF00 >> 1 is
      // 0x7F80, whose low byte 0x80 keeps the ninth dot and drops seven padding bits. A width that
      // is a multiple of 8 has no padding and skips this loop.
      out[(y + 1) * rowBytes - 1] &= static_cast<uint8_t>(0xFF00u >> (width % 8));
    }
  }
  // Must run after the padding is cleared, or a plane whose only set bits are padding would not
  // count as blank.
  for (uint8_t byte : out) {
    if (byte != 0) return out;
  }
  return {};
}

// A format with options by name, as front ends give them.
struct Variant {
  const char* format;
  std::vector<std::pair<const char*, const char*>> options;
};

const Variant kVariants[] = {
    {"escpos-raster", {}},
    {"escpos-raster", {{"band-rows", "1"}}},
    {"escpos-raster", {{"band-rows", "100"}}},
    {"escpos-column", {}},
    {"escpos-graphics", {}},
    {"escpos-nv", {}},
    {"star-line", {}},
    {"star-raster", {}},
    {"zpl", {}},
    {"zpl", {{"compression", "acs"}}},
    {"zpl", {{"compression", "z64"}}},
    {"zpl", {{"compression", "acs"}, {"fragment", "on"}}},
    {"zpl", {{"label-size", "on"}}},
    {"zpl", {{"compression", "acs"}, {"graphic-name", "E:LOGO"}}},
    {"zpl", {{"compression", "z64"}, {"graphic-name", "LOGO2.GRF"}}},
    {"tspl", {}},
    {"tspl", {{"dpi", "300"}, {"fragment", "on"}}},
    {"epl2", {}},
    {"epl2", {{"fragment", "on"}}},
    {"cpcl", {}},
    {"cpcl", {{"cpcl-form", "binary"}}},
    {"cpcl", {{"cpcl-form", "binary"}, {"fragment", "on"}, {"dpi", "600"}}},
};

printer::EncodeOptions OptionsOf(const Variant& variant) {
  // Starts from the defaults and applies each option by name, so the name lookup and the value
  // parsing of SetOption are tested along with the encoders.
  printer::EncodeOptions options;
  options.format = printer::FindFormat(variant.format);
  for (const auto& [name, value] : variant.options) {
    // Without Z64 support the compression is set directly rather than through SetOption, whose
    // refusal would fail the expectation below. The caller recognises kZ64 in the result and
    // leaves the case out.
    if (std::string(value) == "z64" && !printer::HasZ64()) {  // refused in words; skipped
      options.compression = printer::ZplCompression::kZ64;
      continue;
    }
    // An empty string from SetOption means the value was accepted; otherwise the words it returns
    // show up in the failure.
    EXPECT_EQ(printer::SetOption(options, *printer::FindOption(name), value), "");
  }
  return options;
}

std::string NameOf(const Variant& variant) {
  std::string name = variant.format;
  for (const auto& [option, value] : variant.options) {
    name += std::string(" ") + option + "=" + value;
  }
  return name;
}

enum class Pattern { kRandom, kWhite, kBlack, kRuns };

// Random dots, or long runs of each colour that ACS counts, or a blank or full picture.
DotPlanes PictureOf(Pattern pattern, uint32_t width, uint32_t height, bool twoColor,
                    std::mt19937& random) {
  // The random picture comes first for every pattern, because it sizes the planes; the other
  // patterns then overwrite the bytes in place.
  DotPlanes picture = RandomPicture(width, height, twoColor, random);
  if (pattern == Pattern::kWhite || pattern == Pattern::kBlack) {
    std::fill(picture.first.begin(), picture.first.end(), pattern == Pattern::kBlack ? 0xFF : 0);
    // A full first plane leaves no dot free for the second colour, so the second is blanked for
    // kBlack as well as kWhite. For one colour the plane is empty and nothing is filled.
    std::fill(picture.second.begin(), picture.second.end(), 0);
  } else if (pattern == Pattern::kRuns) {
    std::uniform_int_distribution<int> run(1, 500);
    uint8_t byte = 0;
    int left = 0;
    for (uint8_t& b : picture.first) {
      // The counter is tested before it is lowered, so a drawn run of 3 covers 4 bytes: the one
      // that draws it and the three that see 3, 2 and 1. The first byte finds 0 and turns black.
      // Runs ignore row ends, so they also give whole rows of one colour and rows equal to the one
      // above.
      if (left-- <= 0) {
        left = run(random);
        byte = byte == 0 ? 0xFF : 0;
      }
      b = byte;
    }
    if (twoColor) {
      // The second plane was masked against the random first plane, which the runs have replaced,
      // so the two must be made disjoint again.
      for (size_t i = 0; i < picture.second.size(); ++i) picture.second[i] &= ~picture.first[i];
    }
  }
  return picture;
}

struct Case {
  const Variant* variant;
  uint32_t width;
  uint32_t height;
  bool twoColor;
  Pattern pattern;
};

std::string Name(const Case& c) {
  return NameOf(*c.variant) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
         (c.twoColor ? " two colours" : "") + " pattern " +
         std::to_string(static_cast<int>(c.pattern));
}

// Crosses 11 widths with 15 heights for each colour count the format prints. If every size fits,
// one colour gives 165 random pictures, plus 99 for the three other patterns at three heights.
std::vector<Case> Cases(const Variant& variant) {
  std::vector<Case> cases;
  const uint32_t widths[] = {1, 7, 8, 9, 17, 383, 384, 570, 576, 577, 812};
  // Heights around 24-row strips, 100- and 255-row raster bands and 831/1662-row graphics
  // bands.
  const uint32_t heights[] = {1,   23,  24,  25,  99,   100,  101, 255,
                              256, 510, 831, 832, 1662, 1663, 3325};
  {
    const Format format = printer::FindFormat(variant.format);
    for (bool twoColor : {false, true}) {
      if (twoColor && !format->twoColors) continue;
      for (uint32_t width : widths) {
        for (uint32_t height : heights) {
          // Sizes the format refuses are left out here, as escpos-nv does with 1663 and 3325 rows;
          // the refusals themselves are checked in the layout tests.
          if (!printer::CheckFits(format, width, height, twoColor)) continue;
          cases.push_back({&variant, width, height, twoColor, Pattern::kRandom});
          if (height == 1 || height == 25 || height == 256) {
            for (Pattern pattern : {Pattern::kWhite, Pattern::kBlack, Pattern::kRuns}) {
              cases.push_back({&variant, width, height, twoColor, pattern});
            }
          }
        }
      }
    }
  }
  return cases;
}

// Guards the table above: a format added to Formats() without a row in kVariants would otherwise
// go through no round trip and no test would say so.
TEST(PrinterRoundTrip, EveryFormatHasVariants) {
  for (const printer::FormatRow& row : printer::Formats()) {
    bool found = false;
    // Turning one side into std::string compares the text; two const char pointers would compare
    // addresses.
    for (const Variant& variant : kVariants) found = found || variant.format == std::string(row.name);
    EXPECT_TRUE(found) << row.name;
  }
}

class PrinterRoundTripOf : public testing::TestWithParam<const Variant*> {};

// Each variant on its own, so that they run side by side.
TEST_P(PrinterRoundTripOf, AnyPictureReadsBackAsTheEncodedPicture) {
  // The fixed seed makes a failing picture come back on the next run. One generator feeds all
  // cases in order, so adding or removing a case changes the pictures after it.
  std::mt19937 random(20261224);
  for (const Case& c : Cases(*GetParam())) {
    SCOPED_TRACE(Name(c));
    const printer::EncodeOptions options = OptionsOf(*c.variant);
    if (options.compression == printer::ZplCompression::kZ64 && !printer::HasZ64()) continue;
    const DotPlanes picture = PictureOf(c.pattern, c.width, c.height, c.twoColor, random);
    const printer::Encoded encoded = printer::Encode(picture.View(), options);
    // ASSERT leaves the whole test body, so the first refused or unreadable picture ends this
    // variant, while the EXPECT checks below let the later cases run.
    ASSERT_TRUE(encoded) << encoded.message;
    // streamSize must be an upper bound for the bytes really written: an estimate may be too large
    // but not too small.
    EXPECT_LE(encoded.bytes.size(), options.format->streamSize(picture.View(), options));
    // The width is passed because TSPL and EPL2 data state only whole bytes per row; the reader
    // needs the dot width to check their padding bits.
    const ReadPicture whole = ReadStream(options.format, encoded.bytes, c.width);
    ASSERT_EQ(whole.error, "");
    EXPECT_EQ(whole.fragment, options.fragment);
    EXPECT_EQ(whole.graphicName, options.graphicName);
    // EPL2 states the label width in its q line whenever the stream is a whole label, even without
    // the label-size option; a fragment has no such line.
    EXPECT_EQ(whole.labelWidth, options.labelSize || (options.format->name == std::string("epl2") &&
                                                      !options.fragment)
                                    ? c.width
                                    : 0u);
    EXPECT_EQ(whole.labelLength, options.labelSize ? c.height : 0u);
    // A stream may hold more than the picture: raster rounds width 9 up to 16, and 24-row strips
    // turn 25 rows into 48. CropTo cuts that back and reports an error if a dot was printed in the
    // excess.
    const ReadPicture read = CropTo(whole, c.width, c.height);
    ASSERT_EQ(read.error, "");
    // Both sides go through Printed, so random padding bits in the source do not count and a blank
    // plane equals one that was not stored.
    EXPECT_EQ(Printed(read.first, c.width, c.height), Printed(picture.first, c.width, c.height));
    EXPECT_EQ(Printed(read.second, c.width, c.height),
              Printed(picture.second, c.width, c.height));
  }
}

// Pointers into kVariants remain valid for the whole run, since the table has static storage.
std::vector<const Variant*> AllVariants() {
  std::vector<const Variant*> all;
  for (const Variant& variant : kVariants) all.push_back(&variant);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Variants, PrinterRoundTripOf, testing::ValuesIn(AllVariants()),
                         [](const testing::TestParamInfo<const Variant*>& param) {
                           std::string name;
                           for (const char c : NameOf(*param.param)) {
                             // googletest accepts only letters, digits and underscores in a
                             // parameter name, so "zpl compression=acs" becomes
                             // "zpl_compression_acs". The names must also differ from each other,
                             // so two rows that vary only in punctuation would clash.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// Band sizes: raster at most 255 rows, graphics 1662 (one colour) or 831 (two), each band
// as tall as it may be but the last; NV one definition.
TEST(PrinterRoundTrip, BandsAreAsTallAsTheFormatAllows) {
  struct BandCase {
    Format format;
    bool twoColor;
    uint32_t height;
    std::vector<uint32_t> bands;
    // Rows that leave out the last value take the default band height; those that give one, such
    // as 100, show that 250 rows then split into 100, 100 and 50.
    uint32_t bandRows = printer::kDefaultBandRows;
  };
  const BandCase cases[] = {
      {printer::FindFormat("escpos-raster"), false, 255, {255}},
      {printer::FindFormat("escpos-raster"), false, 256, {255, 1}},
      {printer::FindFormat("escpos-raster"), false, 600, {255, 255, 90}},
      {printer::FindFormat("escpos-raster"), false, 250, {100, 100, 50}, 100},
      {printer::FindFormat("escpos-raster"), false, 3, {1, 1, 1}, 1},
      {printer::FindFormat("escpos-raster"), false, 254, {254}, 254},
      {printer::FindFormat("star-raster"), false, 3, {1, 1, 1}},
      {printer::FindFormat("escpos-graphics"), false, 1662, {1662}},
      {printer::FindFormat("escpos-graphics"), false, 1663, {1662, 1}},
      {printer::FindFormat("escpos-graphics"), true, 831, {831}},
      {printer::FindFormat("escpos-graphics"), true, 1663, {831, 831, 1}},
      {printer::FindFormat("escpos-nv"), true, 1662, {1662}},
      {printer::FindFormat("escpos-column"), false, 25, {24, 24}},
      {printer::FindFormat("star-line"), false, 48, {24, 24}},
  };
  std::mt19937 random(7);
  for (const BandCase& c : cases) {
    SCOPED_TRACE(std::string(c.format->name) + " " + std::to_string(c.height));
    const DotPlanes picture = RandomPicture(16, c.height, c.twoColor, random);
    printer::EncodeOptions options{c.format};
    options.bandRows = c.bandRows;
    const printer::Encoded encoded = printer::Encode(picture.View(), options);
    ASSERT_TRUE(encoded) << encoded.message;
    // Strip formats report the rows they feed, not the rows of the picture, which is why 25 rows
    // are expected as two bands of 24.
    EXPECT_EQ(ReadStream(c.format, encoded.bytes).bands, c.bands);
  }
}

// Graphics and NV store only the planes that hold a dot, first colour first; a blank band
// keeps one blank first-colour plane so that its rows still feed the paper.
TEST(PrinterRoundTrip, OnlyPlanesWithDotsAreStored) {
  struct PlaneCase {
    const char* name;
    bool firstDots;
    bool secondDots;
    // Colour codes in the order they occur in the stream: 49 goes to the first plane, 50 to the
    // second.
    std::vector<uint8_t> colors;
  };
  const PlaneCase cases[] = {
      {"both", true, true, {49, 50}},
      {"first only", true, false, {49}},
      {"second only", false, true, {50}},
      {"blank", false, false, {49}},
  };
  for (const PlaneCase& c : cases) {
    for (Format format : {printer::FindFormat("escpos-graphics"), printer::FindFormat("escpos-nv")}) {
      SCOPED_TRACE(std::string(c.name) + " " + format->name);
      // Nine dots take two bytes a row, so three rows make six bytes in each plane. Both planes
      // are passed in every case, also when one or both are blank.
      DotPlanes picture{9, 3, std::vector<uint8_t>(6, 0), std::vector<uint8_t>(6, 0)};
      if (c.firstDots) picture.first[0] = 0x80;
      if (c.secondDots) picture.second[5] = 0x80;  // the ninth dot of the last row
      const printer::Encoded encoded = printer::Encode(picture.View(), {format});
      ASSERT_TRUE(encoded) << encoded.message;
      const ReadPicture read = ReadStream(format, encoded.bytes);
      ASSERT_EQ(read.error, "");
      // The reader notes the codes in stream order, so this checks the order of the planes as well
      // as which ones are present.
      EXPECT_EQ(read.colors, c.colors);
      EXPECT_EQ(read.height, 3u);
    }
  }
}

}  // namespace
}  // namespace dedovezir::test
