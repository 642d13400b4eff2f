#include <gtest/gtest.h>

#include "bitmap/loader.h"

namespace dedovezir {
namespace {

struct Case {
  const char16_t* path;
  bool accepted;
};

TEST(BitmapExtension, LastComponentMustEndInDotBmpInAnyCase) {
  const Case cases[] = {
      {u"logo.bmp", true},
      {u"logo.BMP", true},
      {u"logo.Bmp", true},
      {u"a.b.bmp", true},
      {u".bmp", true},  // a name that is only the extension
      {u"dir/.bmp", true},
      {u"logo.bmp.txt", false},
      {u"logo.bm", false},
      {u"logo.bmpx", false},
      {u"logo", false},
      {u"logo.bmp ", false},
      {u"logo.", false},
      {u"", false},
      {u"C:logo.bmp", true},
      {u"C:\\pictures\\logo.bmp", true},
      {u"/home/me/pictures/logo.bmp", true},
      {u"pictures.bmp/logo", false},  // the dot is in a directory name
      {u"pictures.bmp\\logo", false},
      {u"C:.bmp", true},
      {u"logo.bmp/", false},
      {u"logo.\u0130mp", false},  // only A to Z fold
      {u"logo.bmp\u0000.txt", true},  // the path ends at its first zero code unit
  };
  for (const Case& c : cases) {
    std::u16string printable(c.path);
    std::string ascii(printable.begin(), printable.end());
    EXPECT_EQ(HasBitmapExtension(c.path), c.accepted) << "'" << ascii << "'";
  }
}

}  // namespace
}  // namespace dedovezir
