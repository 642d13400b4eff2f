/*
 * Runs the brightness export on small bitmaps built in memory and compares the bytes of the file
 * it writes. A test writes its source into a temporary directory, makes the call, then reads the
 * destination back. Expected pixels come from three places: pictures that the command leaves
 * unchanged, values worked by hand, and the curve and auto-levels functions called directly. The
 * last test first counts the allocations, locks and file steps of a successful run, then makes
 * chosen ones fail. That fault state outlives a call, so it is reset around each test and before
 * each failing run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "api/logo_api.h"
#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/files.h"
#include "support/noise.h"
#include "tone/auto_levels.h"
#include "tone/brightness_curve.h"

namespace dedovezir::test {
namespace {

// The rest of the record stays zero, width and height included; the command takes the size from
// the bitmap.
LogoImgParam Level(int32_t brightness) {
  LogoImgParam param{};
  param.brightness = brightness;
  return param;
}

// 3 x 2 pixels (stride 12, so each row has three padding bytes) whose every channel holds both
// 0 and 255, so auto-levels has nothing to stretch.
Rgb FullRange(int32_t x, int32_t y) {
  // Channels are in the order blue, green, red. These two pixels pin both ends of each channel, so
  // the stretch is 0..255 to 0..255.
  if (x == 0 && y == 0) return {0, 0, 0};
  if (x == 1 && y == 0) return {255, 255, 255};
  // No channel leaves the byte range: the largest blue is 17 * 2 + 90 = 124, and green runs from
  // 200 down to 138.
  return {static_cast<uint8_t>(17 * x + 90 * y), static_cast<uint8_t>(200 - 31 * x),
          static_cast<uint8_t>(5 + 60 * y)};
}

// Header fields that a built header would not carry.
BmpHeader Decorated() {
  BmpHeader h;
  h.reserved1 = 0x1234;
  h.reserved2 = 0xBEEF;
  h.xPels = 2835;
  h.yPels = 3780;
  h.clrUsed = 7;
  return h;
}

// Little-endian, as bitmap headers store their fields: 78 at offset 2 becomes 4E 00 00 00.
void SetU32(Bytes& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A failure left armed by one test would fail calls in the next, so the fault state is cleared on
// both sides.
class BrightnessCommand : public ::testing::Test {
 protected:
  void SetUp() override { fault::Reset(); }
  void TearDown() override { fault::Reset(); }

  // Rewrites the source on each call, so a test may change its bytes and run again. The
  // destination is left from the run before.
  int32_t Run(const Bytes& file, const LogoImgParam& param) {
    WriteFileBytes(source, file);
    return Call(QORLogoImgBrightness, source, param, destination);
  }
  // A missing file reads as empty, which fails a comparison with any expected bitmap instead of
  // throwing.
  Bytes Output() const { return ReadFileBytes(destination).value_or(Bytes{}); }

  // Declared before the two paths, because members are initialised in this order and both paths
  // are made from it.
  TempDir dir;
  std::string source = dir.File("in.bmp");
  std::string destination = dir.File("out.bmp");
};

TEST_F(BrightnessCommand, Level3OnAFullRangeImageGivesTheSourceBack) {
  // The decorated header is part of the comparison, so a rebuilt header would fail here even with
  // the right pixels.
  const Bytes file = Make24(3, 2, FullRange, Decorated());
  ASSERT_EQ(Run(file, Level(3)), LOGOIMG_SUCCESS);
  EXPECT_EQ(Output(), file);
}

TEST_F(BrightnessCommand, KeepsTheSourceHeaderAndLength) {
  // Blue spans 40..80, green 90..92 and red is constant, so the pixels may change; the checks
  // below cover the header and the length.
  const Bytes file = Make24(5, 3, [](int32_t x, int32_t y) {
    return Rgb{static_cast<uint8_t>(40 + 10 * x), static_cast<uint8_t>(90 + y), 128};
  }, Decorated());
  ASSERT_EQ(Run(file, Level(1)), LOGOIMG_SUCCESS);
  const Bytes out = Output();
  ASSERT_EQ(out.size(), U32At(file, 2));
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 54, out.begin()));
  EXPECT_EQ(ReadFileBytes(source), file);  // the source is never changed
}

// Worked by hand from the level 5 curve (16 -> 3, 64 -> 28, 128 -> 85, 192 -> 162;
// 1 -> 0, 6 -> 1, 253 -> 252, 254 -> 254) and the stretch of each channel's range.
TEST_F(BrightnessCommand, Level5ThenAutoLevelsByHand) {
  // Indexed [y][x], each pixel as blue, green, red.
  const Rgb in[2][2] = {{{16, 1, 0}, {64, 6, 255}}, {{128, 253, 16}, {192, 254, 64}}};
  Bytes file = Make24(2, 2, [&](int32_t x, int32_t y) { return in[y][x]; });
  // Row padding that the command replaces with zeros.
  file[54 + 6] = 0x5A;
  // Two pixels take 6 bytes of an 8-byte row, so bytes 6 and 7 are padding. This is the last
  // padding byte of the second stored row.
  file[54 + 8 + 7] = 0xA5;
  ASSERT_EQ(Run(file, Level(5)), LOGOIMG_SUCCESS);
  const Bytes out = Output();
  ASSERT_EQ(out.size(), file.size());
  // Blue 3..162 (scale 255/159): 0, 40, 131, 255. Green 0..254: 0, 1, 252, 255 (1 and 252
  // barely move). Red already spans 0..255 after the curve: 0, 255, 3, 28.
  EXPECT_EQ(PixelAt(out, 0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(out, 1, 0), (Rgb{40, 1, 255}));
  // The stretch drops the fraction: blue (85 - 3) * 255 / 159 = 131.5 gives 131, and green 252 *
  // 255 / 254 = 252.99 gives 252.
  EXPECT_EQ(PixelAt(out, 0, 1), (Rgb{131, 252, 3}));
  EXPECT_EQ(PixelAt(out, 1, 1), (Rgb{255, 255, 28}));
  EXPECT_EQ(out[54 + 6], 0);
  EXPECT_EQ(out[54 + 8 + 7], 0);
}

// The whole output against the literal steps: the curve in place, auto-levels into a zeroed
// work area, that area copied back over the rows. Noisy and narrow-ranged pictures, row
// padding filled with noise in the source, every level.
TEST_F(BrightnessCommand, EqualsTheCurveThenAutoLevelsIntoAWorkBlock) {
  Noise noise(3);
  auto next = [&noise] { return noise.Byte(); };
  const struct {
    int32_t width, height;
    uint8_t low, span;
  } pictures[] = {{5, 3, 0, 255}, {17, 9, 40, 90}, {64, 4, 200, 30}, {3, 1, 9, 1}};
  for (const auto& p : pictures) {
    Bytes file = Make24(p.width, p.height, [&](int32_t, int32_t) {
      // The sum is done in int, so a span of 255 gives % 256 without wrapping. Low 200 with span
      // 30 gives 200..230; low 9 with span 1 gives 9 or 10.
      return Rgb{static_cast<uint8_t>(p.low + next() % (p.span + 1)),
                 static_cast<uint8_t>(p.low + next() % (p.span + 1)),
                 static_cast<uint8_t>(p.low + next() % (p.span + 1))};
    });
    // Rows round up to 4 bytes: width 5 has 15 bytes in 16, width 17 has 51 in 52, width 3 has 9
    // in 12, and width 64 fills its 192 with no padding.
    const size_t stride = (3 * static_cast<size_t>(p.width) + 3) & ~size_t{3};
    for (int32_t y = 0; y < p.height; ++y) {
      for (size_t i = 3 * static_cast<size_t>(p.width); i < stride; ++i) {
        file[54 + y * stride + i] = next();
      }
    }
    for (int32_t level = 1; level <= 5; ++level) {
      SCOPED_TRACE(testing::Message() << p.width << " x " << p.height << ", level " << level);
      // Starts from the file so that the 54 header bytes are expected unchanged; the rows are
      // replaced below.
      Bytes expected = file;
      uint8_t* rows = expected.data() + 54;
      ApplyBrightnessCurve(level, p.width, p.height, stride, rows);
      // The zeros matter: they become the expected padding, in place of the noise put in the
      // source.
      Bytes work(stride * p.height, 0);
      AutoLevels(rows, work.data(), p.width, p.height, stride);
      std::copy(work.begin(), work.end(), expected.begin() + 54);
      ASSERT_EQ(Run(file, Level(level)), LOGOIMG_SUCCESS);
      EXPECT_EQ(Output(), expected);
    }
  }
}

// Level 3 on a full-range picture returns the file itself, so a size taken from the record would
// show as a difference.
TEST_F(BrightnessCommand, IgnoresTheRecordsSize) {
  const Bytes file = Make24(3, 2, FullRange);
  const struct {
    int32_t width, height;
  } cases[] = {{1, 1}, {0, 0}, {-4, 9}, {1000, 1000}};
  for (const auto& c : cases) {
    LogoImgParam param = Level(3);
    param.width = c.width;
    param.height = c.height;
    ASSERT_EQ(Run(file, param), LOGOIMG_SUCCESS) << c.width << " x " << c.height;
    EXPECT_EQ(Output(), file) << c.width << " x " << c.height;
  }
}

// The file holds 6 bytes after its pixel rows. bfSize is written as given when it covers the
// rows and stays inside the file; otherwise the whole file is written.
TEST_F(BrightnessCommand, WritesBfSizeBytesOnlyWhenTheyCoverTheRowsAndFitTheFile) {
  Bytes file = Make24(3, 2, FullRange);
  const uint32_t rowsEnd = static_cast<uint32_t>(file.size());
  file.insert(file.end(), {1, 2, 3, 4, 5, 6});
  const uint32_t fileSize = static_cast<uint32_t>(file.size());
  // Here the rows end at 78 and the file at 84. A bfSize of 81 writes 81 bytes; 85 runs past the
  // file and 77 cuts the rows, so both write 84.
  const struct {
    uint32_t bfSize, written;
  } cases[] = {
      {rowsEnd, rowsEnd},          {rowsEnd + 3, rowsEnd + 3}, {fileSize, fileSize},
      {fileSize + 1, fileSize},    {UINT32_MAX, fileSize},     {rowsEnd - 1, fileSize},
      {54, fileSize},              {0, fileSize},
  };
  for (const auto& c : cases) {
    // The expected bytes are cut from this patched file, so the output must carry bfSize as given
    // even where it was not used as the length.
    SetU32(file, 2, c.bfSize);
    ASSERT_EQ(Run(file, Level(3)), LOGOIMG_SUCCESS) << "bfSize " << c.bfSize;
    EXPECT_EQ(Output(), Bytes(file.begin(), file.begin() + c.written)) << "bfSize " << c.bfSize;
  }
}

TEST_F(BrightnessCommand, AnotherLayoutIsWrittenAsTheBuiltBlock) {
  // Top-down rows come back bottom-up under a built header of the same size.
  const Bytes bottomUp = Make24(3, 2, FullRange);
  // Stored bottom-up, the row y = 1 comes first. Skipping its 12 bytes takes y = 0, and the next
  // line appends y = 1, which gives top-down order.
  Bytes rows(bottomUp.begin() + 54 + 12, bottomUp.end());
  rows.insert(rows.end(), bottomUp.begin() + 54, bottomUp.begin() + 54 + 12);
  BmpHeader topDown;
  topDown.width = 3;
  topDown.height = -2;
  topDown.xPels = 2835;
  const Bytes file = MakeBmp(topDown, {}, rows);
  ASSERT_EQ(Run(file, Level(3)), LOGOIMG_SUCCESS);
  const Bytes out = Output();
  ASSERT_EQ(out.size(), 54u + 12 * 2);
  EXPECT_EQ(U32At(out, 2), out.size());
  // Offset 22 is the height: -2 in the source, positive in the output because the rows are now
  // bottom-up.
  EXPECT_EQ(I32At(out, 22), 2);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(out, x, y), FullRange(x, y));
  }
}

// Without a point no fault is armed, and the run fails because its source path does not exist.
struct FailureCase {
  const char* name;
  std::optional<fault::Point> point;
  // Which call at that point fails, given the calls a successful run makes there.
  uint32_t (*nth)(uint32_t callsOfSuccess);
  int32_t status;
};

// Calls are numbered from 1. Counting from the end reaches the work block's lock and the image's
// just before it, however many locks loading takes first.
uint32_t First(uint32_t) { return 1; }
uint32_t Last(uint32_t calls) { return calls; }
uint32_t SecondToLast(uint32_t calls) { return calls - 1; }

const FailureCase kFailures[] = {
    {"source missing", std::nullopt, First, LOGOIMG_ERR_SOURCE},
    {"load allocation", fault::Point::Allocate, First, LOGOIMG_ERR_MEMORY},
    {"image lock", fault::Point::Lock, SecondToLast, LOGOIMG_ERR_MEMORY},
    {"work allocation", fault::Point::Allocate, Last, LOGOIMG_ERR_MEMORY},
    {"work lock", fault::Point::Lock, Last, LOGOIMG_ERR_MEMORY},
    {"create", fault::Point::Create, First, LOGOIMG_ERR_CREATE},
    {"write", fault::Point::Write, First, LOGOIMG_ERR_CREATE},
    {"rename", fault::Point::Rename, First, LOGOIMG_ERR_CREATE},
};

TEST_F(BrightnessCommand, FailuresReleaseEverythingAndLeaveTheDestination) {
  const Bytes file = Make24(4, 3, [](int32_t x, int32_t y) {
    return Rgb{static_cast<uint8_t>(30 * x), static_cast<uint8_t>(100 + y), 7};
  });
  WriteFileBytes(source, file);
  const std::string probe = dir.File("probe.bmp");
  // A clean run of the same picture and level, so its counts apply to the failing runs. Its output
  // stays in the directory and is counted below.
  ASSERT_EQ(Call(QORLogoImgBrightness, source, Level(2), probe), LOGOIMG_SUCCESS);
  uint32_t callsOfSuccess[static_cast<int>(fault::Point::Count)];
  // Read before the loop, whose resets would lose the counts of this run.
  for (int p = 0; p < static_cast<int>(fault::Point::Count); ++p) {
    callsOfSuccess[p] = fault::Calls(static_cast<fault::Point>(p));
  }

  const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  for (const FailureCase& c : kFailures) {
    for (const bool destinationExists : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (destinationExists ? ", earlier file" : ", no file"));
      std::filesystem::remove(destination);
      if (destinationExists) WriteFileBytes(destination, earlier);
      const std::string from = c.point ? source : dir.File("absent.bmp");
      // Reset before arming, so that the nth call is counted from the start of the command below.
      fault::Reset();
      if (c.point) {
        fault::FailNth(*c.point, c.nth(callsOfSuccess[static_cast<int>(*c.point)]));
      }
      // Takes its baseline just before the call, so a block that the failed command keeps shows as
      // an imbalance.
      const BlockBalance balance;
      EXPECT_EQ(Call(QORLogoImgBrightness, from, Level(2), destination), c.status);
      EXPECT_TRUE(balance.Balanced());
      if (destinationExists) {
        // An absent file compares unequal too, so this catches a destination that was deleted as
        // well as one overwritten.
        EXPECT_EQ(ReadFileBytes(destination), earlier);
      } else {
        EXPECT_FALSE(ReadFileBytes(destination).has_value());
      }
      EXPECT_EQ(ReadFileBytes(source), file);
      // The source and the probe make 2, and the earlier destination makes 3. The absent source
      // adds nothing.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                              std::filesystem::directory_iterator()),
                destinationExists ? 3 : 2)
          << "a temporary file was left behind";
    }
  }
}

}  // namespace
}  // namespace dedovezir::test
