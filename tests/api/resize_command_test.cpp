#include <gtest/gtest.h>

#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/files.h"

namespace dedovezir {
namespace {

using test::Bytes;
using test::Rgb;

LogoImgParam Size(int32_t width, int32_t height) {
  LogoImgParam p{};
  p.width = width;
  p.height = height;
  return p;
}

Rgb Coordinates(int32_t x, int32_t y) {
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(200 + x + y)};
}

class ResizeCommand : public ::testing::Test {
 protected:
  void SetUp() override { fault::Reset(); }
  void TearDown() override { fault::Reset(); }
  test::TempDir dir;
  std::string source = dir.File("in.bmp");
  std::string destination = dir.File("out.bmp");
};

TEST_F(ResizeCommand, TenByThreeToItsOwnSizeWritesTheBuiltFileByteForByte) {
  test::BmpHeader extra;
  extra.reserved1 = 0x1234;
  extra.reserved2 = 0x5678;
  extra.xPels = 2835;
  extra.clrUsed = 9;
  extra.type = 0x4D42;
  test::WriteFileBytes(source, test::Make24(10, 3, Coordinates, extra));

  ASSERT_EQ(test::Call(QORLogoImgReSize, source, Size(10, 3), destination), LOGOIMG_SUCCESS);
  const Bytes out = *test::ReadFileBytes(destination);

  // Expected header, field by field.
  Bytes expected(150, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) expected[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  expected[0] = 'B';
  expected[1] = 'M';
  put32(2, 150);
  expected[6] = 0x34;
  expected[7] = 0x12;
  expected[8] = 0x78;
  expected[9] = 0x56;
  put32(10, 54);
  put32(14, 40);
  put32(18, 10);
  put32(22, 3);
  expected[26] = 1;
  expected[28] = 24;
  put32(34, 96);
  // Same-size resampling takes columns 1, 2, ..., 6, 6, 7, 8, 9 and rows 1 then 2 at inner
  // positions (half height 1); the last row and column take the pixel itself.
  const int columns[10] = {1, 2, 3, 4, 5, 6, 6, 7, 8, 9};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inner = y < 2 && x < 9;
      const int sx = inner ? columns[x] : x;
      const int sy = inner ? (y == 0 ? 1 : 2) : y;
      const Rgb c = Coordinates(sx, sy);
      const size_t at = 54 + y * 32 + 3 * x;
      expected[at] = c.b;
      expected[at + 1] = c.g;
      expected[at + 2] = c.r;
    }
  }
  EXPECT_EQ(out, expected);
}

TEST_F(ResizeCommand, ReadsOnlyWidthAndHeight) {
  test::WriteFileBytes(source, test::Make24(4, 4, Coordinates));
  LogoImgParam p = Size(2, 3);
  p.colorCount = 0;
  p.colors = nullptr;
  p.halftone = -7;
  p.brightness = 99;
  p.pixelFormat = 1;
  ASSERT_EQ(test::Call(QORLogoImgReSize, source, p, destination), LOGOIMG_SUCCESS);
  const Bytes out = *test::ReadFileBytes(destination);
  EXPECT_EQ(test::I32At(out, 18), 2);
  EXPECT_EQ(test::I32At(out, 22), 3);
  EXPECT_EQ(out.size(), 54u + 8 * 3);
  EXPECT_EQ(test::U32At(out, 2), out.size());
}

TEST_F(ResizeCommand, ReplacesAnExistingDestinationAndNeverChangesTheSource) {
  const Bytes input = test::Make24(3, 2, Coordinates);
  test::WriteFileBytes(source, input);
  test::WriteFileBytes(destination, Bytes(5000, 0xEE));
  ASSERT_EQ(test::Call(QORLogoImgReSize, source, Size(3, 2), destination), LOGOIMG_SUCCESS);
  EXPECT_EQ(test::ReadFileBytes(destination)->size(), 54u + 12 * 2);
  EXPECT_EQ(*test::ReadFileBytes(source), input);
}

TEST_F(ResizeCommand, SourceAndDestinationMayNameTheSameFile) {
  test::WriteFileBytes(source, test::Make24(6, 6, Coordinates));
  ASSERT_EQ(test::Call(QORLogoImgReSize, source, Size(3, 3), source), LOGOIMG_SUCCESS);
  EXPECT_EQ(test::I32At(*test::ReadFileBytes(source), 18), 3);
}

TEST_F(ResizeCommand, DestinationThatCannotBeCreatedGives51) {
  test::WriteFileBytes(source, test::Make24(3, 3, Coordinates));
  EXPECT_EQ(test::Call(QORLogoImgReSize, source, Size(3, 3), dir.File("missing/out.bmp")),
            LOGOIMG_ERR_CREATE);
  EXPECT_EQ(test::Call(QORLogoImgReSize, source, Size(3, 3), dir.path().string()),
            LOGOIMG_ERR_CREATE);
}

TEST_F(ResizeCommand, TargetTooLargeForABlockIsAMemoryFailure) {
  test::WriteFileBytes(source, test::Make24(3, 3, Coordinates));
  EXPECT_EQ(test::Call(QORLogoImgReSize, source, Size(INT32_MAX, INT32_MAX), destination),
            LOGOIMG_ERR_MEMORY);
  EXPECT_EQ(test::Call(QORLogoImgReSize, source, Size(70000, 70000), destination),
            LOGOIMG_ERR_MEMORY);
  EXPECT_FALSE(test::ReadFileBytes(destination));
}

// Every fault point on the resize path, each made to fail in turn: enlarged (a second block
// for the result) and at the source's own size (resampled in the loaded block).
TEST_F(ResizeCommand, EachFaultPointFailsCleanly) {
  test::WriteFileBytes(source, test::Make24(5, 4, Coordinates));
  const Bytes earlier(77, 0x42);
  struct Case {
    fault::Point point;
    uint32_t nth;
    int32_t status;
    bool enlarged;  // the point is reached only with a second block
  };
  const Case cases[] = {
      {fault::Point::OpenRead, 1, LOGOIMG_ERR_SOURCE, false},
      {fault::Point::Read, 1, LOGOIMG_ERR_SOURCE, false},
      {fault::Point::Allocate, 1, LOGOIMG_ERR_MEMORY, false},  // the file block
      {fault::Point::Lock, 1, LOGOIMG_ERR_MEMORY, false},      // the file block, in the reader
      {fault::Point::Lock, 2, LOGOIMG_ERR_MEMORY, false},      // the loader's lock
      {fault::Point::Lock, 3, LOGOIMG_ERR_MEMORY, false},      // the command's lock of the image
      {fault::Point::Allocate, 2, LOGOIMG_ERR_MEMORY, true},   // the resized block
      {fault::Point::Lock, 4, LOGOIMG_ERR_MEMORY, true},       // the resampler's lock
      {fault::Point::Lock, 5, LOGOIMG_ERR_MEMORY, true},       // the command's lock of the result
      {fault::Point::Create, 1, LOGOIMG_ERR_CREATE, false},
      {fault::Point::Write, 1, LOGOIMG_ERR_CREATE, false},
      {fault::Point::Rename, 1, LOGOIMG_ERR_CREATE, false},
  };
  for (const bool enlarged : {true, false}) {
    const LogoImgParam target = enlarged ? Size(7, 6) : Size(5, 4);
    for (const Case& c : cases) {
      if (c.enlarged && !enlarged) continue;
      test::WriteFileBytes(destination, earlier);
      fault::Reset();
      fault::FailNth(c.point, c.nth);
      const test::BlockBalance balance;
      EXPECT_EQ(test::Call(QORLogoImgReSize, source, target, destination), c.status)
          << static_cast<int>(c.point) << " #" << c.nth << (enlarged ? " enlarged" : "");
      EXPECT_TRUE(balance.Balanced());
      EXPECT_EQ(*test::ReadFileBytes(destination), earlier);
      // Nothing but the destination is left in the directory.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                              std::filesystem::directory_iterator()), 2);
    }
    fault::Reset();
    EXPECT_EQ(test::Call(QORLogoImgReSize, source, target, destination), LOGOIMG_SUCCESS);
    // Enlarged, the path takes two blocks and five locks, and at its own size one block and
    // three locks: the table above covers every one.
    EXPECT_EQ(fault::Calls(fault::Point::Allocate), enlarged ? 2u : 1u);
    EXPECT_EQ(fault::Calls(fault::Point::Lock), enlarged ? 5u : 3u);
  }
}

}  // namespace
}  // namespace dedovezir
