// Sources are recognised by their content: the same file gives the same picture, or the same
// status and words, whatever it is called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/files.h"
#include "host/jobs.h"
#include "host/source_formats.h"
#include "host/status_words.h"
#include "platform/memory_block.h"
#include "support/bmp_builder.h"
#include "support/files.h"
#include "support/png_builder.h"

namespace dedovezir::test {
namespace {

Bytes Checkerboard24() {
  return Make24(5, 3, [](int32_t x, int32_t y) {
    return (x + y) % 2 == 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  });
}

// The same pixels as Checkerboard24, as a PNG (rows top first).
Bytes CheckerboardPng() {
  Bytes rgba;
  for (int32_t top = 0; top < 3; ++top) {
    const int32_t stored = 2 - top;
    for (int32_t x = 0; x < 5; ++x) {
      const uint8_t v = (x + stored) % 2 == 0 ? 0 : 255;
      rgba.insert(rgba.end(), {v, v, v, 255});
    }
  }
  return MakeRgbaPng(5, 3, rgba);
}

bool HavePng() {
  for (const host::SourceFormat& format : host::SourceFormats()) {
    if (std::string(format.name) == "PNG") return true;
  }
  return false;
}

host::Result<host::Source> ReadNamed(const TempDir& dir, const std::string& name,
                                     const Bytes& bytes, int64_t maxPixels = host::kDefaultMaxPixels) {
  const std::string path = dir.File(name);
  WriteFileBytes(path, bytes);
  host::SourceRules rules;
  rules.name = "shop";  // the same name in every message, whatever the file is called
  rules.maxPixels = maxPixels;
  return host::ReadSource(U16(path).c_str(), rules);
}

Bytes BitmapOf(host::Source& source) {
  EXPECT_NE(source.bitmap.Lock(), nullptr);
  Bytes bytes(source.bitmap.data(), source.bitmap.data() + source.bitmap.size());
  source.bitmap.Unlock();
  return bytes;
}

TEST(SourceFormats, AFileIsReadByItsContentWhateverItsName) {
  TempDir dir;
  for (const char* name : {"logo.bmp", "logo.png", "logo.txt", "logo"}) {
    SCOPED_TRACE(name);
    host::Result<host::Source> bmp = ReadNamed(dir, name, Checkerboard24());
    ASSERT_TRUE(bmp) << bmp.failure().message;
    EXPECT_STREQ(bmp->format->name, "BMP");
    EXPECT_EQ(bmp->size.width, 5);
    EXPECT_EQ(BitmapOf(*bmp), Checkerboard24());
    if (!HavePng()) continue;
    host::Result<host::Source> png = ReadNamed(dir, name, CheckerboardPng());
    ASSERT_TRUE(png) << png.failure().message;
    EXPECT_STREQ(png->format->name, "PNG");
    // The PNG becomes the classic 24-bit bitmap of the same pixels.
    EXPECT_EQ(BitmapOf(*png), Checkerboard24());
  }
}

struct BadSource {
  const char* what;
  Bytes bytes;
  Status status;
  const char* words;  // the message after "the source 'shop' "
  bool needsPng = false;
};

TEST(SourceFormats, ABadSourceGivesTheSameStatusAndWordsUnderEveryName) {
  Bytes truncatedPng = CheckerboardPng();
  truncatedPng.resize(20);
  Bytes truncatedBmp = Checkerboard24();
  truncatedBmp.resize(30);
  const std::vector<BadSource> cases = {
      {"text file", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, Status::FormatError,
       "is not a BMP"},
      {"empty file", Bytes{}, Status::FormatError, "is not a BMP"},
      {"truncated bitmap header", truncatedBmp, Status::FormatError,
       "is not a supported or intact bitmap"},
      {"truncated PNG header", truncatedPng, Status::FormatError,
       "is not an intact PNG file", true},
  };
  TempDir dir;
  for (const BadSource& c : cases) {
    if (c.needsPng && !HavePng()) continue;
    std::string firstMessage;
    for (const char* name : {"shop.bmp", "shop.png", "shop.txt"}) {
      SCOPED_TRACE(std::string(c.what) + " as " + name);
      host::Result<host::Source> read = ReadNamed(dir, name, c.bytes);
      ASSERT_FALSE(read);
      EXPECT_EQ(read.failure().status, c.status);
      EXPECT_EQ(read.failure().message.rfind(std::string("the source 'shop' ") + c.words, 0), 0u)
          << read.failure().message;
      if (firstMessage.empty()) firstMessage = read.failure().message;
      EXPECT_EQ(read.failure().message, firstMessage);
    }
  }
}

TEST(SourceFormats, AMissingFileSaysWhatASourceMustBe) {
  TempDir dir;
  host::SourceRules rules;
  rules.name = "gone.bmp";
  host::Result<host::Source> read = host::ReadSource(U16(dir.File("gone.bmp")).c_str(), rules);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.failure().status, Status::SourceError);
  EXPECT_EQ(host::FailureLine(read.failure()),
            "cannot read the source 'gone.bmp' (it must be a readable " +
                host::SourceFormatNames() + " file) (LOGOIMG_ERR_SOURCE, 17)");
}

TEST(SourceFormats, ThePixelGuardRefusesBeforeAnythingIsDecoded) {
  TempDir dir;
  const int64_t live = platform::LiveBlockCount();
  std::vector<Bytes> sources = {Checkerboard24()};
  if (HavePng()) sources.push_back(CheckerboardPng());
  for (const Bytes& bytes : sources) {
    host::Result<host::Source> read = ReadNamed(dir, "big", bytes, 14);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.failure().status, Status::FormatError);
    EXPECT_EQ(read.failure().message,
              "the source 'shop' is 5 x 3 pixels, more than the limit of 14");
    EXPECT_TRUE(ReadNamed(dir, "big", bytes, 15));
  }
  EXPECT_EQ(platform::LiveBlockCount(), live);
}

}  // namespace
}  // namespace dedovezir::test
