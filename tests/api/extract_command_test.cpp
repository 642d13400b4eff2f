/*
 * Runs QORLogoImgExtractPix on small bitmaps built in memory and checks the exact bytes it writes,
 * then how it behaves when one of its steps fails. The fixture supplies one source path and one
 * destination path in a temporary directory; most tests go through Extract(), which writes the
 * source and makes the call, then read the destination back at fixed offsets. The parameterised
 * suite first counts how often a clean run reaches a fault point, then repeats the run with a
 * chosen call failing. Fault counts live outside the fixture, so they are reset around each test
 * and before each failing run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "api/logo_api.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/files.h"

namespace dedovezir::test {
namespace {

// Members are in file byte order: blue, green, red. A key colour holds red in its low byte, so {0,
// 0, 255} pairs with 0x0000FF.
constexpr Rgb kRed{0, 0, 255};
constexpr Rgb kGrey{128, 128, 128};
constexpr uint32_t kRedValue = 0x0000FF;

// No bounds check: at + count must not exceed the size.
Bytes Slice(const Bytes& bytes, size_t at, size_t count) {
  return Bytes(bytes.begin() + static_cast<ptrdiff_t>(at),
               bytes.begin() + static_cast<ptrdiff_t>(at + count));
}

class ExtractCommand : public ::testing::Test {
 protected:
  // A fault still armed by one test would otherwise fire in the next.
  void SetUp() override { fault::Reset(); }
  void TearDown() override { fault::Reset(); }

  int32_t Extract(const Bytes& sourceFile, const LogoImgParam& param) {
    WriteFileBytes(source_, sourceFile);
    return Call(QORLogoImgExtractPix, source_, param, destination_);
  }

  // Must stay first: members initialise in declaration order, and both paths are built from it.
  TempDir dir_;
  const std::string source_ = dir_.File("in.bmp");
  const std::string destination_ = dir_.File("out.bmp");
};

TEST_F(ExtractCommand, WritesTheWholeOneBitFileWithTheSourcesFileHeaderWords) {
  BmpHeader extra;
  extra.reserved1 = 0x1357;
  extra.reserved2 = 0x2468;
  extra.xPels = 999;  // not carried: the resampled image has the built header
  const uint32_t key = kRedValue;
  // Every pixel red but the right half of each row, so that resampling keeps the picture.
  const Bytes source = Make24(20, 6, [](int32_t x, int32_t) { return x < 10 ? kRed : kGrey; }, extra);
  ASSERT_EQ(Extract(source, ExtractParam(10, 3, 2, 1, &key)), LOGOIMG_SUCCESS);
  const auto out = ReadFileBytes(destination_);
  ASSERT_TRUE(out);
  // 14 + 40 bytes of headers, two 4-byte palette entries, then 3 rows of 4 bytes: 62 + 12 = 74.
  ASSERT_EQ(out->size(), 74u);
  EXPECT_EQ(U16At(*out, 0), 0x4D42);
  EXPECT_EQ(U32At(*out, 2), 74u);
  EXPECT_EQ(U16At(*out, 6), 0x1357);
  EXPECT_EQ(U16At(*out, 8), 0x2468);
  EXPECT_EQ(U32At(*out, 10), 62u);
  EXPECT_EQ(U32At(*out, 14), 40u);
  EXPECT_EQ(I32At(*out, 18), 10);
  EXPECT_EQ(I32At(*out, 22), 3);
  EXPECT_EQ(U16At(*out, 28), 1);
  EXPECT_EQ(U32At(*out, 34), 12u);
  EXPECT_EQ(U32At(*out, 38), 0u);
  // Entry 0 is the key colour, entry 1 is white for whatever did not match.
  EXPECT_EQ(Slice(*out, 54, 8), (Bytes{0, 0, 255, 255, 255, 255, 255, 255}));
  // Every other source column: red up to target column 4, grey from 5.
  for (size_t y = 0; y < 3; ++y) EXPECT_EQ(Slice(*out, 62 + 4 * y, 4), (Bytes{0x07, 0xC0, 0, 0}));
}

// Columns of a 5 x 2 source, each its own colour; key 0 is column 0's and key 1 column 3's.
Rgb Column(int32_t x) { return {static_cast<uint8_t>(10 * x), 50, 60}; }
// Column(3) is {30, 50, 60}, or 1E 32 3C in hex, with the first member in the highest byte used.
constexpr uint32_t kColumn0 = 0x00323C;
constexpr uint32_t kColumn3 = 0x1E323C;

TEST_F(ExtractCommand, SameSizeSourceIsStillResampled) {
  const uint32_t colors[2] = {kColumn0, kColumn3};
  const Bytes source = Make24(5, 2, [](int32_t x, int32_t) { return Column(x); });

  ASSERT_EQ(Extract(source, ExtractParam(5, 2, 256, 2, colors)), LOGOIMG_SUCCESS);
  auto out = ReadFileBytes(destination_);
  ASSERT_TRUE(out);
  // The bottom row takes source columns 1, 2, 3, 3, 4; the last row keeps 0 to 4.
  EXPECT_EQ(Slice(*out, 1078, 8), (Bytes{2, 2, 1, 1, 2, 0, 0, 0}));
  // Column 0 matches key 0, column 3 matches key 1, and the others get index colorCount, here 2.
  // Three zero bytes pad the row to 8.
  EXPECT_EQ(Slice(*out, 1086, 8), (Bytes{0, 2, 2, 1, 2, 0, 0, 0}));

  ASSERT_EQ(Extract(source, ExtractParam(5, 2, 2, 2, colors)), LOGOIMG_SUCCESS);
  out = ReadFileBytes(destination_);
  ASSERT_TRUE(out);
  // In one-bit output only key 0 clears a bit, so column 3 stays set. The bottom row never takes
  // column 0 (11111 is 0xF8); the last row starts with it (01111 is 0x78).
  EXPECT_EQ(Slice(*out, 62, 8), (Bytes{0xF8, 0, 0, 0, 0x78, 0, 0, 0}));
}

TEST_F(ExtractCommand, EightBitWithOneColourReadsOnlyThatColour) {
  // A heap block of exactly one colour, so that reading a second would leave the allocation, where
  // a memory checker can report it.
  const auto key = std::make_unique<const uint32_t>(kRedValue);
  const Bytes source = Make24(3, 2, [](int32_t x, int32_t) { return x == 0 ? kRed : kGrey; });
  const int32_t status = Extract(source, ExtractParam(3, 2, 256, 1, key.get()));
  ASSERT_EQ(status, LOGOIMG_SUCCESS);
  const auto out = ReadFileBytes(destination_);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), 1078u + 8u);
  EXPECT_EQ(Slice(*out, 58, 4), (Bytes{255, 255, 255, 255}));
  EXPECT_EQ(Slice(*out, 1082, 4), (Bytes{0, 1, 1, 0}));  // last row: no column shift
}

TEST_F(ExtractCommand, HalftoneAndBrightnessHaveNoEffect) {
  const uint32_t colors[2] = {kRedValue, 0x808080};
  const Bytes source = Make24(7, 5, [](int32_t x, int32_t y) { return (x + y) % 3 ? kRed : kGrey; });
  LogoImgParam param = ExtractParam(4, 3, 256, 2, colors);
  ASSERT_EQ(Extract(source, param), LOGOIMG_SUCCESS);
  const auto reference = ReadFileBytes(destination_);
  // Values far from ordinary settings, so that any use of them should show in the output.
  param.halftone = -7;
  param.brightness = 99;
  ASSERT_EQ(Extract(source, param), LOGOIMG_SUCCESS);
  EXPECT_EQ(ReadFileBytes(destination_), reference);
}

// --- Failures ------------------------------------------------------------------------------

struct FailureCase {
  const char* name;
  fault::Point point;
  // 0: fail every call in turn; otherwise the call to fail, counted from the end of a
  // successful run (1 = the last call), so that the loader's own calls do not matter.
  uint32_t fromEnd;
  int32_t status;
};

class ExtractCommandFailure : public ExtractCommand,
                              public ::testing::WithParamInterface<FailureCase> {};

// Each failure returns its status, leaves no block behind and keeps the destination.
TEST_P(ExtractCommandFailure, FailsCleanly) {
  const FailureCase& c = GetParam();
  const uint32_t key = kRedValue;
  const LogoImgParam param = ExtractParam(6, 4, 256, 1, &key);
  WriteFileBytes(source_, Make24(5, 3, [](int32_t x, int32_t) { return x ? kGrey : kRed; }));
  const Bytes previous = {'o', 'l', 'd'};
  WriteFileBytes(destination_, previous);

  fault::Reset();
  ASSERT_EQ(Call(QORLogoImgExtractPix, source_, param, destination_), LOGOIMG_SUCCESS);
  const uint32_t calls = fault::Calls(c.point);
  // Keeps the unsigned subtraction below from wrapping, and stops a point that is never reached
  // from passing with an empty loop.
  ASSERT_GE(calls, std::max(c.fromEnd, 1u));
  // The counting run replaced the old content, so it is put back for the comparisons below.
  WriteFileBytes(destination_, previous);

  // With 8 calls, fromEnd 1 picks call 8 and fromEnd 3 picks call 6; fromEnd 0 walks 1 to 8.
  const uint32_t first = c.fromEnd ? calls + 1 - c.fromEnd : 1;
  const uint32_t last = c.fromEnd ? first : calls;
  for (uint32_t n = first; n <= last; ++n) {
    SCOPED_TRACE(n);
    fault::Reset();
    fault::FailNth(c.point, n);
    const BlockBalance balance;
    EXPECT_EQ(Call(QORLogoImgExtractPix, source_, param, destination_), c.status);
    EXPECT_TRUE(balance.Balanced());
    EXPECT_EQ(ReadFileBytes(destination_), previous);
    // Just the source and the destination: a third entry would be a leftover temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()),
              2);
  }
}

std::string CaseName(const ::testing::TestParamInfo<FailureCase>& caseInfo) {
  return caseInfo.param.name;
}

// The numbered Allocate and Lock rows run backwards through load, resample and encode. Adding or
// removing such a call in the command shifts which step a row hits, yet the row can still pass
// because the status is the same, so update the numbers and names together.
INSTANTIATE_TEST_SUITE_P(
    Faults, ExtractCommandFailure,
    ::testing::Values(
        FailureCase{"OpenSource", fault::Point::OpenRead, 1, LOGOIMG_ERR_SOURCE},
        FailureCase{"ReadSource", fault::Point::Read, 1, LOGOIMG_ERR_SOURCE},
        FailureCase{"EveryAllocation", fault::Point::Allocate, 0, LOGOIMG_ERR_MEMORY},
        FailureCase{"AllocateOutput", fault::Point::Allocate, 1, LOGOIMG_ERR_MEMORY},
        FailureCase{"AllocateResampled", fault::Point::Allocate, 2, LOGOIMG_ERR_MEMORY},
        FailureCase{"AllocateLoaded", fault::Point::Allocate, 3, LOGOIMG_ERR_MEMORY},
        FailureCase{"EveryLock", fault::Point::Lock, 0, LOGOIMG_ERR_MEMORY},
        FailureCase{"LockOutput", fault::Point::Lock, 1, LOGOIMG_ERR_MEMORY},
        FailureCase{"EncoderLock", fault::Point::Lock, 2, LOGOIMG_ERR_MEMORY},
        FailureCase{"LockResampled", fault::Point::Lock, 3, LOGOIMG_ERR_MEMORY},
        FailureCase{"ResamplerLock", fault::Point::Lock, 4, LOGOIMG_ERR_MEMORY},
        FailureCase{"LockLoaded", fault::Point::Lock, 5, LOGOIMG_ERR_MEMORY},
        FailureCase{"LoaderLock", fault::Point::Lock, 6, LOGOIMG_ERR_MEMORY},
        FailureCase{"Create", fault::Point::Create, 1, LOGOIMG_ERR_CREATE},
        FailureCase{"Write", fault::Point::Write, 1, LOGOIMG_ERR_CREATE},
        FailureCase{"Rename", fault::Point::Rename, 1, LOGOIMG_ERR_CREATE}),
    CaseName);

TEST_F(ExtractCommand, MissingSourceIsASourceErrorAndWritesNothing) {
  const uint32_t key = kRedValue;
  EXPECT_EQ(Call(QORLogoImgExtractPix, dir_.File("none.bmp"), ExtractParam(2, 2, 2, 1, &key),
                 destination_),
            LOGOIMG_ERR_SOURCE);
  // No earlier output exists here, so this checks that a failure does not create one.
  EXPECT_FALSE(ReadFileBytes(destination_));
}

}  // namespace
}  // namespace dedovezir::test
