/*
 * Runs LoadRgb24Image on bitmap files built in a temporary folder and compares the 24-bit image or
 * the status it gives back. Most cases go through the fixture's Load, which writes the bytes,
 * loads them by path and copies the resulting block out; the path tests call the loader directly.
 * A plain 24-bit file has to come back byte for byte, other 24-bit layouts as a rebuilt 54-byte
 * header and padded rows, and refused sources as a status without a block.
 */
#include <gtest/gtest.h>

#include "bitmap/loader.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/files.h"
#include "support/block_result.h"

namespace dedovezir {
namespace {

using test::Bytes;
using test::Rgb;

// The first value depends on x alone and the second on y alone, so a pixel from the wrong column
// or row shows up in a comparison.
Rgb Pattern(int32_t x, int32_t y) {
  return {static_cast<uint8_t>(10 + x), static_cast<uint8_t>(20 + y),
          static_cast<uint8_t>(x * 7 + y)};
}

class Loader : public ::testing::Test {
 protected:
  // Fault counters outlive a test, so they are cleared for the next one.
  void TearDown() override { fault::Reset(); }

  // Loads `file` and returns the image bytes, or nothing with the status in `status`.
  std::optional<Bytes> Load(const Bytes& file, int32_t& status) {
    const std::string path = dir.File("in.bmp");
    test::WriteFileBytes(path, file);
    // Taken before the load, so a refusal that keeps a block shows as an imbalance; on success the
    // block is still held, and the balance is not checked.
    const test::BlockBalance balance;
    BlockResult loaded = LoadRgb24Image(test::U16(path).c_str());
    status = test::ResultCode(loaded);
    platform::OwnedBlock image = loaded.Take();
    if (!image) {
      EXPECT_TRUE(balance.Balanced());
      return std::nullopt;
    }
    EXPECT_FALSE(image.locked());
    const uint8_t* data = image.Lock();
    return Bytes(data, data + image.size());
  }

  test::TempDir dir;
};

TEST_F(Loader, ClassicTwentyFourBitFileIsHandedOnAsItsOwnBytes) {
  test::BmpHeader extra;
  extra.reserved1 = 0xBEEF;
  extra.xPels = 1234;
  Bytes file = test::Make24(5, 3, Pattern, extra);
  file[2] = 0x99;  // a wrong bfSize is carried, not mended
  file.push_back(0x77);  // bytes after the rows too
  int32_t status = 0;
  const std::optional<Bytes> image = Load(file, status);
  ASSERT_TRUE(image);
  EXPECT_EQ(*image, file);
}

TEST_F(Loader, OtherTwentyFourBitLayoutsAreConvertedIntoTheBuiltLayout) {
  const Bytes classic = test::Make24(5, 3, Pattern);
  // 5 pixels take 15 bytes, padded to 16.
  const size_t stride = 16;
  Bytes rows(classic.begin() + 54, classic.end());
  Bytes topDownRows;
  for (int y = 2; y >= 0; --y) {
    topDownRows.insert(topDownRows.end(), rows.begin() + y * stride, rows.begin() + (y + 1) * stride);
  }
  struct Case {
    const char* name;
    Bytes file;
  };
  test::BmpHeader v5;
  v5.width = 5;
  v5.height = 3;
  v5.infoSize = 124;
  test::BmpHeader topDown;
  topDown.width = 5;
  topDown.height = -3;
  test::BmpHeader plain;
  plain.width = 5;
  plain.height = 3;
  Bytes shortLastRow = classic;
  shortLastRow.resize(shortLastRow.size() - 1);  // the last row's padding is missing
  const Case cases[] = {
      {"colour table", test::MakeBmp(plain, Bytes(16, 0xCC), rows)},
      {"larger header", test::MakeBmp(v5, {}, rows)},
      {"top-down", test::MakeBmp(topDown, {}, topDownRows)},
      {"short last row", shortLastRow},
  };
  for (const Case& c : cases) {
    int32_t status = 0;
    const std::optional<Bytes> image = Load(c.file, status);
    ASSERT_TRUE(image) << c.name << " status " << status;
    ASSERT_EQ(image->size(), 54u + 48) << c.name;
    EXPECT_EQ(test::U32At(*image, 2), 54u + 48) << c.name;
    EXPECT_EQ(test::U32At(*image, 10), 54u) << c.name;
    EXPECT_EQ(test::U32At(*image, 14), 40u) << c.name;
    EXPECT_EQ(test::I32At(*image, 22), 3) << c.name;
    EXPECT_EQ(test::U32At(*image, 34), 48u) << c.name;
    // Padding is compared too, so the byte cut from the short last row must come back as the
    // builder wrote it.
    EXPECT_EQ(Bytes(image->begin() + 54, image->end()), rows) << c.name;
  }
}

TEST_F(Loader, RefusesDamagedHeadersWithFormatError) {
  const Bytes good = test::Make24(4, 2, Pattern);
  // Writes little-endian into a copy of the good file. Depth is a 2-byte field at 28, so its cases
  // pass 2; four bytes would overwrite half of the compression at 30.
  auto with = [&](size_t at, uint32_t value, int bytes = 4) {
    Bytes f = good;
    for (int i = 0; i < bytes; ++i) f[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return f;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // The good file has two 12-byte rows, 78 bytes in all, so cutting 8 leaves 16 of the 24 needed.
  // The huge height is a format error, not a memory one, because the file lacks the rows it
  // claims.
  const Case cases[] = {
      {"empty file", {}},
      {"53 bytes", Bytes(good.begin(), good.begin() + 53)},
      {"width 0", with(18, 0)},
      {"width negative", with(18, 0xFFFFFFFF)},
      {"height 0", with(22, 0)},
      {"height INT32_MIN", with(22, 0x80000000u)},
      {"header size 12", with(14, 12)},
      {"header size 64", with(14, 64)},
      {"offset inside the headers", with(10, 53)},
      {"24-bit with RLE8", with(30, 1)},
      {"24-bit with bit fields", with(30, 3)},
      {"depth 2", with(28, 2, 2)},
      {"depth 64", with(28, 64, 2)},
      {"depth 0", with(28, 0, 2)},
      {"rows beyond the file", Bytes(good.begin(), good.end() - 8)},
      {"offset beyond the file", with(10, 4000)},
      {"huge claimed size", with(22, 0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    int32_t status = 0;
    EXPECT_FALSE(Load(c.file, status)) << c.name;
    EXPECT_EQ(status, LOGOIMG_ERR_FORMAT) << c.name;
  }
}

TEST_F(Loader, ConvertedBlockTooLargeFor32BitsIsAMemoryFailure) {
  // A run-length header needs no rows in the file, so a tiny file can claim 50000 x 50000.
  test::BmpHeader h;
  // A 24-bit row takes 150000 bytes, so 50000 rows need 7.5 billion, past the 4294967295 that 32
  // bits hold.
  h.width = 50000;
  h.height = 50000;
  h.bitCount = 8;
  h.compression = 1;
  const Bytes file = test::MakeBmp(h, Bytes(1024, 0), {0, 1});
  int32_t status = 0;
  EXPECT_FALSE(Load(file, status));
  EXPECT_EQ(status, LOGOIMG_ERR_MEMORY);
}

TEST_F(Loader, ExtensionAndMissingFilesGiveSourceErrorBeforeAnyRead) {
  const std::string txt = dir.File("in.txt");
  // The content is a valid bitmap, which leaves the extension as the reason for refusal.
  test::WriteFileBytes(txt, test::Make24(2, 2, Pattern));
  fault::Reset();
  EXPECT_EQ(test::ResultCode(LoadRgb24Image(test::U16(txt).c_str())), LOGOIMG_ERR_SOURCE);
  EXPECT_EQ(fault::Calls(fault::Point::OpenRead), 0u);

  EXPECT_EQ(test::ResultCode(LoadRgb24Image(test::U16(dir.File("absent.bmp")).c_str())),
            LOGOIMG_ERR_SOURCE);

  const std::string folder = dir.File("folder.bmp");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(test::ResultCode(LoadRgb24Image(test::U16(folder).c_str())), LOGOIMG_ERR_SOURCE);
}

TEST_F(Loader, PathsThatAreNotValidUtf16AreRefused) {
  // A high surrogate with no low one after it; the next array starts with a low one that has no
  // high one before it. Both names end in .bmp, so the extension is not what refuses them.
  const char16_t lone[] = {u'a', 0xD800, u'.', u'b', u'm', u'p', 0};
  EXPECT_EQ(test::ResultCode(LoadRgb24Image(lone)), LOGOIMG_ERR_SOURCE);
  const char16_t trailing[] = {0xDC00, u'.', u'b', u'm', u'p', 0};
  EXPECT_EQ(test::ResultCode(LoadRgb24Image(trailing)), LOGOIMG_ERR_SOURCE);
}

TEST_F(Loader, NonAsciiPathsAreOpenedAsUtf8) {
  // Holds two-byte and four-byte UTF-8 characters; the last is a surrogate pair in UTF-16, which
  // must be joined to reach the file written under these bytes.
  const std::string path = dir.File("logo-\xC3\xA9t\xC3\xA9-\xF0\x9F\x96\xA8.bmp");
  const Bytes file = test::Make24(2, 2, Pattern);
  test::WriteFileBytes(path, file);
  platform::OwnedBlock image = LoadRgb24Image(test::U16(path).c_str()).Take();
  ASSERT_TRUE(image);
  EXPECT_EQ(image.size(), file.size());
}

}  // namespace
}  // namespace dedovezir
