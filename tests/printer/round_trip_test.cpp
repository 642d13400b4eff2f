// Every format read back: what the reader finds in a stream is the picture that was encoded,
// over random pictures, sizes around each band and strip boundary, and both colours.
#include <gtest/gtest.h>

#include <random>
#include <string>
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
  DotPlanes planes{width, height, {}, {}};
  const size_t bytes = static_cast<size_t>(RowBytes(width) * height);
  std::uniform_int_distribution<int> byte(0, 255);
  planes.first.resize(bytes);
  for (uint8_t& b : planes.first) b = static_cast<uint8_t>(byte(random));
  if (twoColor) {
    planes.second.resize(bytes);
    // A dot prints in one colour only.
    for (size_t i = 0; i < bytes; ++i) {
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
      out[(y + 1) * rowBytes - 1] &= static_cast<uint8_t>(0xFF00u >> (width % 8));
    }
  }
  for (uint8_t byte : out) {
    if (byte != 0) return out;
  }
  return {};
}

struct Case {
  Format format;
  uint32_t width;
  uint32_t height;
  bool twoColor;
};

std::string Name(const Case& c) {
  return std::string(c.format->name) + " " + std::to_string(c.width) + "x" +
         std::to_string(c.height) + (c.twoColor ? " two colours" : "");
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  const uint32_t widths[] = {1, 7, 8, 9, 17, 384, 577};
  // Heights around 24-row strips, 255-row raster bands and 831/1662-row graphics bands.
  const uint32_t heights[] = {1, 23, 24, 25, 255, 256, 510, 831, 832, 1662, 1663, 3325};
  for (const printer::FormatRow& row : printer::Formats()) {
    const Format format = &row;
    for (bool twoColor : {false, true}) {
      if (twoColor && !format->twoColors) continue;
      for (uint32_t width : widths) {
        for (uint32_t height : heights) {
          if (printer::CheckFits(format, width, height, twoColor)) {
            cases.push_back({format, width, height, twoColor});
          }
        }
      }
    }
  }
  return cases;
}

TEST(PrinterRoundTrip, EveryFormatReadsBackAsTheEncodedPicture) {
  std::mt19937 random(20261224);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(Name(c));
    const DotPlanes picture = RandomPicture(c.width, c.height, c.twoColor, random);
    const printer::Encoded encoded = printer::Encode(picture.View(), {c.format});
    ASSERT_TRUE(encoded) << encoded.message;
    const ReadPicture read = CropTo(ReadStream(c.format, encoded.bytes), c.width, c.height);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(Printed(read.first, c.width, c.height), Printed(picture.first, c.width, c.height));
    EXPECT_EQ(Printed(read.second, c.width, c.height),
              Printed(picture.second, c.width, c.height));
  }
}

// Band sizes: raster at most 255 rows, graphics 1662 (one colour) or 831 (two), each band
// as tall as it may be but the last; NV one definition.
TEST(PrinterRoundTrip, BandsAreAsTallAsTheFormatAllows) {
  struct BandCase {
    Format format;
    bool twoColor;
    uint32_t height;
    std::vector<uint32_t> bands;
  };
  const BandCase cases[] = {
      {printer::FindFormat("escpos-raster"), false, 255, {255}},
      {printer::FindFormat("escpos-raster"), false, 256, {255, 1}},
      {printer::FindFormat("escpos-raster"), false, 600, {255, 255, 90}},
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
    const printer::Encoded encoded = printer::Encode(picture.View(), {c.format});
    ASSERT_TRUE(encoded) << encoded.message;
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
      DotPlanes picture{9, 3, std::vector<uint8_t>(6, 0), std::vector<uint8_t>(6, 0)};
      if (c.firstDots) picture.first[0] = 0x80;
      if (c.secondDots) picture.second[5] = 0x80;  // the ninth dot of the last row
      const printer::Encoded encoded = printer::Encode(picture.View(), {format});
      ASSERT_TRUE(encoded) << encoded.message;
      const ReadPicture read = ReadStream(format, encoded.bytes);
      ASSERT_EQ(read.error, "");
      EXPECT_EQ(read.colors, c.colors);
      EXPECT_EQ(read.height, 3u);
    }
  }
}

}  // namespace
}  // namespace dedovezir::test
