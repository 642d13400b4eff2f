// The colours of a logo: white and two colours that print alike are refused as print colours,
// and a picture that holds more than a logo bitmap's colours is named as such.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/logo_colors.h"
#include "host/source_formats.h"
#include "support/bmp_builder.h"

namespace dedovezir::test {
namespace {

TEST(LogoColors, WhiteAndTwoColoursThatPrintAlikeAreRefused) {
  // The two lists run in parallel: given[i] is the text the caller typed for colors[i], and the
  // refusals quote that text, not the number. Red is the low byte of a colour, so 0x0000FF is red.
  // 0x123456 is taken alone but refused beside black, because it prints as black too. Equal
  // numbers get the "twice" wording only when their texts are equal as well: "red" and "0xFF" are
  // told that both print as red.
  const struct {
    std::vector<uint32_t> colors;
    std::vector<std::string> given;
    const char* refusal;  // nullptr: taken
  } cases[] = {
      {{0x000000}, {"black"}, nullptr},
      {{0x000000, 0x0000FF}, {"black", "red"}, nullptr},
      {{0x123456}, {"0x123456"}, nullptr},
      {{0xFFFFFF}, {"white"},
       "--colors 'white': white is the paper's colour and prints nothing; give black, red, "
       "green or blue"},
      {{0x0000FF, 0xFFFFFFFF}, {"red", "0xFFFFFFFF"},
       "--colors '0xFFFFFFFF': white is the paper's colour and prints nothing; give black, red, "
       "green or blue"},
      {{0x000000, 0x000000}, {"black", "black"},
       "--colors gives 'black' twice; two print colours must differ (or give one)"},
      {{0x0000FF, 0x0000FF}, {"red", "0xFF"},
       "--colors 'red' and '0xFF' both print as red; two print colours must differ (or give one)"},
      {{0x000000, 0x123456}, {"black", "0x123456"},
       "--colors 'black' and '0x123456' both print as black; two print colours must differ (or "
       "give one)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.given));
    // An empty result means the colours are taken; a value is the refusal.
    const std::optional<host::Failure> refused =
        host::CheckPrintColors(c.colors, c.given, "--colors");
    if (c.refusal == nullptr) {
      EXPECT_FALSE(refused);
    } else {
      // This must stop the test, since the next lines look inside the optional.
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->message, c.refusal);
      EXPECT_TRUE(refused->byOption);
    }
  }
  // Here too a value means refused, so the true result is the one for white.
  EXPECT_TRUE(host::CheckSecondColor(0xFFFFFF, "white", "--second-color"));
  EXPECT_FALSE(host::CheckSecondColor(0x0000FF, "red", "--second-color"));
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
// The three fields stand in the order of the colour number's bytes, high to low, so red comes
// last: this is 0x0000FF, as Rgb{0x12, 0x34, 0x56} is 0x123456.
constexpr Rgb kRed{0, 0, 255};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kGrey{128, 128, 128};

// A 4 x 2 picture whose pixels are `pixels`, row 0 at the bottom, then repeated.
Bytes Picture(const std::vector<Rgb>& pixels) {
  // The index wraps, so a short list still fills all eight pixels: three colours give 0, 1, 2, 0
  // in the bottom row and 1, 2, 0, 1 above it. The list must not be empty, or the remainder would
  // divide by zero.
  return Make24(4, 2, [&](int32_t x, int32_t y) { return pixels[(y * 4 + x) % pixels.size()]; });
}

TEST(LogoColors, APictureWithMoreThanALogoBitmapsColoursIsNamed) {
  const struct {
    const char* label;
    Bytes file;
    // The one colour besides black and white that a case allows. 0x123456 passes only in the case
    // that names it here, while the grey picture's 0x808080 matches none of the three.
    std::optional<uint32_t> secondColor;
    const char* note;  // nullptr: a logo bitmap as far as its colours go
  } cases[] = {
      {"black and white", Picture({kBlack, kWhite}), 0x0000FF, nullptr},
      {"black, red and white", Picture({kBlack, kRed, kWhite}), 0x0000FF, nullptr},
      {"a 1-bit table", MakeBmp([] {
         // Eight pixels of one bit fill a single byte, and a bitmap's rows are padded to four
         // bytes, hence the three zeros after 0x0F. That byte gives four pixels of index 0, black,
         // then four of index 1, white.
         BmpHeader header;
         header.width = 8;
         header.height = 1;
         header.bitCount = 1;
         return header;
       }(), ColorTable({kBlack, kWhite}), Bytes{0x0F, 0, 0, 0}),
       0x0000FF, nullptr},
      {"a second colour of its own", Picture({kBlack, Rgb{0x12, 0x34, 0x56}, kWhite}), 0x123456,
       nullptr},
      {"grey", Picture({kBlack, kGrey, kWhite}), 0x0000FF,
       "the source 'x' holds 0x808080, neither white nor a print colour (black, red, green or "
       "blue), and every pixel that is not white prints as a dot"},
      {"four print colours", Picture({kBlack, kRed, kGreen, kWhite}), 0x0000FF,
       "the source 'x' holds more than 3 colours, more than a logo bitmap (white and one or two "
       "print colours), and every pixel that is not white prints as a dot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    host::SourceRules rules;
    // The notes quote this name, which is where the 'x' in the expected texts comes from.
    rules.name = "x";
    host::Result<host::Source> source = host::OpenSource(std::span<const uint8_t>(c.file), rules);
    ASSERT_TRUE(source) << source.failure().message;
    const std::optional<std::string> note = host::NotALogoBitmap(*source, c.secondColor);
    if (c.note == nullptr) {
      // The note is streamed only when the expectation fails, that is when it holds a value, so
      // reading it here is sound.
      EXPECT_FALSE(note) << *note;
    } else {
      ASSERT_TRUE(note);
      EXPECT_EQ(*note, c.note);
    }
    // The source is read, not consumed.
    EXPECT_EQ(source->bitmap.size(), c.file.size());
  }
}

}  // namespace
}  // namespace dedovezir::test
