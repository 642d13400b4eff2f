/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions from one table, then the
 * inputs that have no exact counterpart. Unpaired surrogates are refused on the way to UTF-8,
 * while a cut UTF-8 sequence still converts without reading beyond its view.
 */
#include "platform/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace dedovezir::platform {
namespace {

struct TextCase {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

// One, two, three and four bytes a character; the last becomes a surrogate pair.
const TextCase kTexts[] = {
    {"empty", "", u""},
    {"ascii", "logo.bmp", u"logo.bmp"},
    {"two bytes", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
    {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
    {"four bytes", "\xF0\x9F\x96\xA8.bmp", u"\U0001F5A8.bmp"},
    {"highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
};

TEST(Utf16, BothDirectionsAgreeOnEveryLength) {
  for (const TextCase& c : kTexts) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
    EXPECT_EQ(Utf16ToUtf8(c.utf16.c_str()), c.utf8) << c.name;
  }
}

TEST(Utf16, WideUnitsCarryTheSameValues) {
  // U+1F5A8 less 0x10000 is 0xF5A8: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x1A8, give 0xDDA8.
  const std::basic_string<wchar_t> wide = Utf8ToUtf16<wchar_t>("\xF0\x9F\x96\xA8");
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(static_cast<uint32_t>(wide[0]), 0xD83Du);
  EXPECT_EQ(static_cast<uint32_t>(wide[1]), 0xDDA8u);
}

TEST(Utf16, UnpairedSurrogatesHaveNoUtf8Form) {
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  const char16_t trailing[] = {0xDC00, 0};
  const char16_t atEnd[] = {u'a', 0xD83D, 0};
  for (const char16_t* text : {lone, trailing, atEnd}) {
    EXPECT_FALSE(Utf16ToUtf8(text));
    EXPECT_FALSE(IsWellFormedUtf16(text));
  }
  EXPECT_TRUE(IsWellFormedUtf16(u"\U0001F5A8.bmp"));
}

TEST(Utf16, ACutSequenceReadsNothingPastTheText) {
  // The lead byte promises three more; only the text's own bytes are read.
  const std::string text = "a\xF0\x9F";
  // One unit is the letter a; the two bytes left of the cut sequence together become the other.
  EXPECT_EQ(Utf8ToUtf16(std::string_view(text.data(), text.size())).size(), 2u);
}

}  // namespace
}  // namespace dedovezir::platform
