#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "api/logo_api.h"
#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/files.h"

namespace dedovezir {
namespace {

using test::Bytes;
using test::Rgb;
using Values = std::vector<std::vector<uint8_t>>;  // output value per pixel, stored rows

constexpr uint32_t kRed = 0xFF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr Rgb kWhite{255, 255, 255};

// The logo file as its header table describes it: one colour gives 1-bit rows (a set bit for
// value 1), two colours 8-bit rows holding the values, palette entries in the given order.
Bytes ExpectedLogo(const Values& values, const std::vector<Rgb>& palette) {
  const size_t height = values.size();
  const size_t width = values[0].size();
  const bool oneColour = palette.size() == 2;
  const size_t stride = oneColour ? ((width + 7) / 8 + 3) / 4 * 4 : (width + 3) / 4 * 4;
  const size_t offBits = 54 + 4 * palette.size();
  Bytes file(offBits + stride * height, 0);
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, 0x4D42, 2);
  put(2, static_cast<uint32_t>(file.size()), 4);
  put(10, static_cast<uint32_t>(offBits), 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, oneColour ? 1 : 8, 2);
  put(34, static_cast<uint32_t>(stride * height), 4);
  put(46, static_cast<uint32_t>(palette.size()), 4);
  put(50, static_cast<uint32_t>(palette.size()), 4);
  for (size_t i = 0; i < palette.size(); ++i) {
    file[54 + 4 * i] = palette[i].b;
    file[55 + 4 * i] = palette[i].g;
    file[56 + 4 * i] = palette[i].r;
  }
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) {
      uint8_t* row = &file[offBits + y * stride];
      if (!oneColour) {
        row[x] = values[y][x];
      } else if (values[y][x] == 1) {
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return file;
}

// Alternating rows a b a b ... and b a b a ..., `height` rows of `width`.
Values Checkerboard(int width, int height, uint8_t a, uint8_t b) {
  Values v(height, std::vector<uint8_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) v[y][x] = (x + y) % 2 == 0 ? a : b;
  }
  return v;
}

Values Uniform(int width, int height, uint8_t value) {
  return Values(height, std::vector<uint8_t>(width, value));
}

Bytes Grey128(int32_t width, int32_t height) {
  return test::Make24(width, height, [](int32_t, int32_t) { return Rgb{128, 128, 128}; });
}

// Left half grey 100, right half grey 150.
Bytes TwoTone() {
  return test::Make24(8, 4, [](int32_t x, int32_t) {
    return x < 4 ? Rgb{100, 100, 100} : Rgb{150, 150, 150};
  });
}

class LogoCommand : public ::testing::Test {
 protected:
  void SetUp() override { fault::Reset(); }
  void TearDown() override { fault::Reset(); }

  LogoImgParam Param(int32_t halftone, int32_t colorCount, int32_t brightness = 3) const {
    LogoImgParam p{};
    p.width = 8;
    p.height = 4;
    p.colorCount = colorCount;
    p.colors = colors;
    p.halftone = halftone;
    p.brightness = brightness;
    return p;
  }
  int32_t Run(const Bytes& file, const LogoImgParam& param) {
    test::WriteFileBytes(source, file);
    return test::Call(QORLogoImgProc, source, param, destination);
  }
  Bytes Output() const { return test::ReadFileBytes(destination).value_or(Bytes{}); }

  // Red and blue: in the two-colour palette blue (the darker) comes first.
  const uint32_t colors[2] = {kRed, kBlue};
  const std::vector<Rgb> onePalette = {{0, 0, 255}, kWhite};
  const std::vector<Rgb> twoPalette = {{255, 0, 0}, {0, 0, 255}, kWhite};
  test::TempDir dir;
  std::string source = dir.File("in.bmp");
  std::string destination = dir.File("out.bmp");
};

// Uniform grey 128, 8 x 4, brightness 3 (identity); auto-levels keeps a flat channel.
// Grey: level 7 everywhere, a uniform block, threshold 8. Ordered dither: patterns 2 and 13
// in a checkerboard, threshold 10. Error diffusion: 13 and 2 alternating, the last row ending
// in 5 10; threshold 10 again. Three values at 10: below 6 -> 0, below 11 -> 1, else 2.
struct MethodCase {
  const char* name;
  int32_t halftone;
  int32_t colorCount;
  Values expected;
};

void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

Values DiffusionValues(uint8_t dark, uint8_t light, uint8_t ten) {
  Values v = Checkerboard(8, 4, light, dark);
  v[3][6] = dark;  // pattern 5
  v[3][7] = ten;   // pattern 10
  return v;
}

class LogoCommandMethods : public LogoCommand,
                           public ::testing::WithParamInterface<MethodCase> {};

TEST_P(LogoCommandMethods, UniformGreyGivesTheHandWorkedBitmap) {
  const MethodCase& c = GetParam();
  ASSERT_EQ(Run(Grey128(8, 4), Param(c.halftone, c.colorCount)), LOGOIMG_SUCCESS);
  const Bytes out = Output();
  EXPECT_EQ(out, ExpectedLogo(c.expected, c.colorCount == 1 ? onePalette : twoPalette));
  EXPECT_EQ(out.size(), test::U32At(out, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Methods, LogoCommandMethods,
    ::testing::Values(MethodCase{"greyOneColour", 0, 1, Uniform(8, 4, 0)},
                      MethodCase{"greyTwoColours", 0, 2, Uniform(8, 4, 1)},
                      MethodCase{"ditherOneColour", 1, 1, Checkerboard(8, 4, 0, 1)},
                      MethodCase{"ditherTwoColours", 1, 2, Checkerboard(8, 4, 0, 2)},
                      MethodCase{"diffusionOneColour", 2, 1, DiffusionValues(0, 1, 1)},
                      MethodCase{"diffusionTwoColours", 2, 2, DiffusionValues(0, 2, 1)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LogoCommand, BrightnessCurveRunsBeforeTheLevels) {
  // Level 1 lifts 128 to 194: grey level 12, at or above the uniform threshold 8.
  ASSERT_EQ(Run(Grey128(8, 4), Param(0, 1, 1)), LOGOIMG_SUCCESS);
  EXPECT_EQ(Output(), ExpectedLogo(Uniform(8, 4, 1), onePalette));
  ASSERT_EQ(Run(Grey128(8, 4), Param(0, 2, 1)), LOGOIMG_SUCCESS);
  EXPECT_EQ(Output(), ExpectedLogo(Uniform(8, 4, 2), twoPalette));
}

TEST_F(LogoCommand, AutoLevelsStretchesBeforeTheLevels) {
  // 100 and 150 stretch to 0 and 255: levels 0 and 15, half each, threshold 10. Unstretched
  // they would be levels 6 and 9, both in the middle band.
  Values expected = Uniform(8, 4, 0);
  for (auto& row : expected) std::fill(row.begin() + 4, row.end(), 2);
  ASSERT_EQ(Run(TwoTone(), Param(0, 2)), LOGOIMG_SUCCESS);
  EXPECT_EQ(Output(), ExpectedLogo(expected, twoPalette));

  for (auto& row : expected) std::fill(row.begin() + 4, row.end(), 1);
  ASSERT_EQ(Run(TwoTone(), Param(0, 1)), LOGOIMG_SUCCESS);
  EXPECT_EQ(Output(), ExpectedLogo(expected, onePalette));
}

TEST_F(LogoCommand, ResamplesOnlyWhenTheSizeDiffers) {
  ASSERT_EQ(Run(Grey128(8, 4), Param(1, 1)), LOGOIMG_SUCCESS);
  const uint32_t ownSizeAllocations = fault::Calls(fault::Point::Allocate);
  const Bytes expected = ExpectedLogo(Checkerboard(8, 4, 0, 1), onePalette);
  EXPECT_EQ(Output(), expected);

  // A source two rows high is brought to four rows: one more block, the same picture.
  fault::Reset();
  ASSERT_EQ(Run(Grey128(8, 2), Param(1, 1)), LOGOIMG_SUCCESS);
  EXPECT_EQ(fault::Calls(fault::Point::Allocate), ownSizeAllocations + 1);
  EXPECT_EQ(Output(), expected);

  fault::Reset();
  ASSERT_EQ(Run(Grey128(5, 4), Param(1, 1)), LOGOIMG_SUCCESS);
  EXPECT_EQ(fault::Calls(fault::Point::Allocate), ownSizeAllocations + 1);
  EXPECT_EQ(Output(), expected);
}

struct FaultCase {
  const char* name;
  int32_t halftone;
  int32_t sourceHeight;  // 4 is the requested size; 2 is resampled
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class LogoCommandFaults : public LogoCommand, public ::testing::WithParamInterface<FaultCase> {
 protected:
  // Counts the calls of each point in a clean run, so that every one of them can be failed.
  uint32_t CleanCalls(fault::Point point) {
    fault::Reset();
    EXPECT_EQ(Run(File(), Param(GetParam().halftone, 2)), LOGOIMG_SUCCESS);
    const uint32_t calls = fault::Calls(point);
    fault::Reset();
    return calls;
  }
  Bytes File() const { return Grey128(8, GetParam().sourceHeight); }

  // Runs with the nth call at `point` failing; the destination holds an earlier file.
  void ExpectCleanFailure(fault::Point point, uint32_t nth, int32_t status) {
    SCOPED_TRACE(testing::Message() << "point " << static_cast<int>(point) << " call " << nth);
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    test::WriteFileBytes(destination, earlier);
    test::WriteFileBytes(source, File());
    const test::BlockBalance balance;
    fault::Reset();
    fault::FailNth(point, nth);
    EXPECT_EQ(test::Call(QORLogoImgProc, source, Param(GetParam().halftone, 2), destination),
              status);
    fault::Reset();
    EXPECT_TRUE(balance.Balanced());
    EXPECT_EQ(Output(), earlier);
    EXPECT_EQ(test::ReadFileBytes(source), File());
  }
};

// Every block the call takes (loader, resampler, diffusion error rows, output, the block
// threshold's tables) and every lock of one: 32, nothing left behind, the destination
// untouched.
TEST_P(LogoCommandFaults, MemoryFailuresGiveMemoryError) {
  for (const fault::Point point : {fault::Point::Allocate, fault::Point::Lock}) {
    const uint32_t calls = CleanCalls(point);
    ASSERT_GT(calls, 0u);
    for (uint32_t nth = 1; nth <= calls; ++nth) ExpectCleanFailure(point, nth, LOGOIMG_ERR_MEMORY);
  }
}

TEST_P(LogoCommandFaults, DestinationFailuresGiveCreateError) {
  for (const fault::Point point : {fault::Point::Create, fault::Point::Write,
                                   fault::Point::Rename}) {
    ASSERT_GT(CleanCalls(point), 0u);
    ExpectCleanFailure(point, 1, LOGOIMG_ERR_CREATE);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, LogoCommandFaults,
                         ::testing::Values(FaultCase{"greyOwnSize", 0, 4},
                                           FaultCase{"ditherOwnSize", 1, 4},
                                           FaultCase{"diffusionOwnSize", 2, 4},
                                           FaultCase{"ditherResampled", 1, 2},
                                           FaultCase{"diffusionResampled", 2, 2}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LogoCommand, HalftoneBlocksAreCountedInTheirOwnStage) {
  // Grey levels and the dither work in the image itself: only the diffusion takes a block of
  // its own, its error rows.
  ASSERT_EQ(Run(Grey128(8, 4), Param(0, 1)), LOGOIMG_SUCCESS);
  const uint32_t grey = fault::Calls(fault::Point::Allocate);
  fault::Reset();
  ASSERT_EQ(Run(Grey128(8, 4), Param(1, 1)), LOGOIMG_SUCCESS);
  EXPECT_EQ(fault::Calls(fault::Point::Allocate), grey);
  fault::Reset();
  ASSERT_EQ(Run(Grey128(8, 4), Param(2, 1)), LOGOIMG_SUCCESS);
  EXPECT_EQ(fault::Calls(fault::Point::Allocate), grey + 1);
}

// The block threshold's tables are the last block the command takes, after the output
// bitmap's (tests/halftone/logo_bitmap_test.cpp), and theirs the last lock but one (the
// command locks the finished bitmap once more to write it). Failing that allocation or that
// lock gives 32 with every method in both forms, with nothing left behind and no
// destination, and the next call writes the logo.
TEST_F(LogoCommand, ThresholdTablesFailureGivesMemoryError) {
  for (const int32_t colorCount : {1, 2}) {
    for (const int32_t halftone : {0, 1, 2}) {
      std::filesystem::remove(destination);
      fault::Reset();
      ASSERT_EQ(Run(Grey128(8, 4), Param(halftone, colorCount)), LOGOIMG_SUCCESS);
      const Bytes clean = Output();
      const uint32_t allocations = fault::Calls(fault::Point::Allocate);
      const uint32_t locks = fault::Calls(fault::Point::Lock);
      ASSERT_GE(locks, 2u);
      struct Failure {
        fault::Point point;
        uint32_t nth;
        uint32_t locksMade;  // every lock before the tables', and theirs when it is the one
      };
      const Failure failures[] = {{fault::Point::Allocate, allocations, locks - 2},
                                  {fault::Point::Lock, locks - 1, locks - 1}};
      for (const Failure& f : failures) {
        SCOPED_TRACE(testing::Message() << "colours " << colorCount << ", halftone " << halftone
                                        << ", point " << static_cast<int>(f.point));
        std::filesystem::remove(destination);
        const test::BlockBalance balance;
        fault::Reset();
        fault::FailNth(f.point, f.nth);
        EXPECT_EQ(Run(Grey128(8, 4), Param(halftone, colorCount)), LOGOIMG_ERR_MEMORY);
        // The run got as far as the tables: every block allocated, no lock after theirs.
        EXPECT_EQ(fault::Calls(fault::Point::Allocate), allocations);
        EXPECT_EQ(fault::Calls(fault::Point::Lock), f.locksMade);
        fault::Reset();
        EXPECT_TRUE(balance.Balanced());
        EXPECT_FALSE(test::ReadFileBytes(destination).has_value());

        EXPECT_EQ(Run(Grey128(8, 4), Param(halftone, colorCount)), LOGOIMG_SUCCESS);
        EXPECT_EQ(Output(), clean);
      }
    }
  }
}

TEST_F(LogoCommand, LoaderFailuresPassItsStatusOn) {
  const test::BlockBalance balance;
  EXPECT_EQ(test::Call(QORLogoImgProc, dir.File("missing.bmp"), Param(1, 1), destination),
            LOGOIMG_ERR_SOURCE);
  Bytes unsupported = Grey128(8, 4);
  unsupported[28] = 7;  // no such depth
  EXPECT_EQ(Run(unsupported, Param(1, 1)), LOGOIMG_ERR_FORMAT);
  EXPECT_TRUE(balance.Balanced());
  EXPECT_FALSE(test::ReadFileBytes(destination).has_value());
}

}  // namespace
}  // namespace dedovezir
