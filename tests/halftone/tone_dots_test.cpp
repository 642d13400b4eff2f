// The tone-keeping halftones: the ink cover of flat greys, line art kept exactly, the
// serpentine order, pictures one pixel wide or one row high, and the inks of two colours.
#include "halftone/tone_dots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/noise.h"
#include "tone/grey_tone.h"
#include "tone/ink_space.h"

namespace dedovezir {
namespace {

struct MethodCase {
  const char* name;
  DotMethod method;
  // The cover error of flat greys allowed: the mean over every grey and the worst one.
  double meanError;
  double worstError;
  // The cover error allowed in pictures one pixel wide or a few pixels high, beyond a dot.
  double narrowError;
};

// A threshold prints no tone at all (every grey is all ink or all paper: off by up to one
// half); the Bayer matrix makes 65 covers, k / 64, so a grey lies within 1 / 128 of one;
// (and a strip of a picture sees only a few of its rows or columns); Atkinson diffuses only
// three quarters of each error by design, which loses the lightest and darkest greys (up to
// 1 / 8 of cover) and pulls the others towards the middle. The others are within the tone
// goal: 0.01 on average, 0.03 at worst.
const MethodCase kMethods[] = {
    {"threshold", DotMethod::kThreshold, 0.26, 0.5, 0.5},
    {"bayer", DotMethod::kBayer, 0.005, 1.0 / 128 + 1e-6, 0.25},
    {"floydSteinberg", DotMethod::kFloydSteinberg, 0.01, 0.03, 0.03},
    {"atkinson", DotMethod::kAtkinson, 0.06, 0.13, 0.13},
    {"jarvis", DotMethod::kJarvis, 0.01, 0.03, 0.03},
    {"dbs", DotMethod::kSearch, 0.01, 0.03, 0.03},
};

class ToneDots : public testing::TestWithParam<MethodCase> {};

std::vector<uint8_t> Dots(DotMethod method, const std::vector<float>& cover, int32_t width,
                          int32_t height) {
  std::vector<uint8_t> dots(cover.size(), 0xAA);
  EXPECT_TRUE(PlaceDots(method, cover.data(), static_cast<size_t>(width), width, height,
                        dots.data(), static_cast<size_t>(width)));
  return dots;
}

double CoverOf(const std::vector<uint8_t>& dots) {
  double inked = 0;
  for (const uint8_t d : dots) inked += d;
  return inked / static_cast<double>(dots.size());
}

// Every grey byte as a flat patch, through the default tone curve (cover = darkness).
TEST_P(ToneDots, FlatGreysKeepTheirCover) {
  constexpr int32_t kSide = 96;
  float curve[kGreySteps + 1];
  BuildCoverCurve(kDarknessGamma, curve);
  double sum = 0;
  double worst = 0;
  for (int32_t grey = 0; grey < 256; ++grey) {
    const float darkness = curve[16 * grey];
    const std::vector<float> cover(kSide * kSide, darkness);
    const double error = std::abs(CoverOf(Dots(GetParam().method, cover, kSide, kSide)) - darkness);
    sum += error;
    worst = std::max(worst, error);
    EXPECT_LE(error, GetParam().worstError) << "grey " << grey;
  }
  EXPECT_LE(sum / 256, GetParam().meanError);
}

// A black-on-white drawing (lines one pixel wide, shapes, single dots) is printed as drawn.
TEST_P(ToneDots, LineArtStaysExact) {
  constexpr int32_t kWidth = 83;
  constexpr int32_t kHeight = 41;
  std::vector<float> cover(kWidth * kHeight, 0.0f);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool line = x == 7 || y == 20 || x == y + 30 || (x > 50 && x < 70 && y > 5 && y < 15);
      const bool dot = (x * 7 + y * 13) % 29 == 0;
      cover[y * kWidth + x] = line || dot ? 1.0f : 0.0f;
    }
  }
  const std::vector<uint8_t> dots = Dots(GetParam().method, cover, kWidth, kHeight);
  for (size_t i = 0; i < cover.size(); ++i) {
    ASSERT_EQ(dots[i], cover[i] > 0.5f ? 1 : 0) << "pixel " << i % kWidth << ", " << i / kWidth;
  }
}

// Pictures one pixel wide, one row high and of odd widths keep the tone of their greys (to
// within a dot or two, or what the method's own bound allows).
TEST_P(ToneDots, NarrowAndShortPicturesKeepTheirCover) {
  const struct {
    int32_t width, height;
  } sizes[] = {{1, 200}, {200, 1}, {1, 1}, {3, 57}, {5, 33}, {7, 40}, {2, 90}};
  for (const auto& size : sizes) {
    for (const float darkness : {0.1f, 0.37f, 0.5f, 0.81f}) {
      const std::vector<float> cover(size.width * size.height, darkness);
      const std::vector<uint8_t> dots = Dots(GetParam().method, cover, size.width, size.height);
      const double pixels = static_cast<double>(dots.size());
      const double allowed = GetParam().narrowError + 2.0 / pixels;
      EXPECT_LE(std::abs(CoverOf(dots) - darkness), allowed)
          << size.width << " x " << size.height << " at " << darkness;
      for (const uint8_t d : dots) ASSERT_LE(d, 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, ToneDots, testing::ValuesIn(kMethods),
                         [](const testing::TestParamInfo<MethodCase>& param) {
                           return std::string(param.param.name);
                         });

// The second row runs right to left: with no error coming from the row above, it is the
// mirror of the same pixels run left to right as a first row.
TEST(ToneDotsOrder, ErrorDiffusionIsSerpentine) {
  constexpr int32_t kWidth = 37;
  test::Noise noise(5);
  std::vector<float> ramp(kWidth);
  for (float& v : ramp) v = static_cast<float>(noise.Byte()) / 255.0f;
  std::vector<float> second(3 * kWidth, 0.0f);  // paper, the ramp, paper
  std::vector<float> first(3 * kWidth, 0.0f);   // the ramp mirrored, paper, paper
  for (int32_t x = 0; x < kWidth; ++x) {
    second[kWidth + x] = ramp[x];
    first[x] = ramp[kWidth - 1 - x];
  }
  for (const DotMethod method :
       {DotMethod::kFloydSteinberg, DotMethod::kAtkinson, DotMethod::kJarvis}) {
    const std::vector<uint8_t> a = Dots(method, second, kWidth, 3);
    const std::vector<uint8_t> b = Dots(method, first, kWidth, 3);
    for (int32_t x = 0; x < kWidth; ++x) {
      EXPECT_EQ(a[kWidth + x], b[kWidth - 1 - x]) << static_cast<int>(method) << " at " << x;
    }
  }
}

// The search's bands of rows give the same dots whichever order a runner takes them in, as
// threads may: none of one parity sees another's changes. A smooth picture with noise, as
// many changes reach across the bands' edges.
void RunBackwards(int32_t count, void (*task)(void* context, int32_t index), void* context) {
  for (int32_t i = count - 1; i >= 0; --i) task(context, i);
}

void RunOddFirst(int32_t count, void (*task)(void* context, int32_t index), void* context) {
  for (int32_t i = 1; i < count; i += 2) task(context, i);
  for (int32_t i = 0; i < count; i += 2) task(context, i);
}

TEST(ToneDotsOrder, SearchedBandsGiveTheSameDotsInAnyOrder) {
  constexpr int32_t kWidth = 75;
  constexpr int32_t kHeight = 230;  // bands of 32 rows: 7 full and a short one
  test::Noise noise(11);
  std::vector<float> cover(kWidth * kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      cover[y * kWidth + x] = static_cast<float>(x + y) / (kWidth + kHeight) +
                              static_cast<float>(noise.Byte()) / 2550.0f;
    }
  }
  const std::vector<uint8_t> inTurn = Dots(DotMethod::kSearch, cover, kWidth, kHeight);
  for (const RunTasks run : {RunBackwards, RunOddFirst}) {
    std::vector<uint8_t> dots(cover.size(), 0xAA);
    ASSERT_TRUE(PlaceDots(DotMethod::kSearch, cover.data(), kWidth, kWidth, kHeight,
                          dots.data(), kWidth, run));
    EXPECT_EQ(dots, inTurn);
  }
}

// A picture of a million pixels starts the search in ranges of rows, each diffused on its
// own: the dots are the same in any order, and a flat grey keeps its cover in every range
// (the seams between them included).
TEST(ToneDotsOrder, ALargePictureStartsInRangesThatKeepTheTone) {
  constexpr int32_t kWidth = 2048;
  constexpr int32_t kHeight = 512;
  constexpr float kDarkness = 0.3f;
  const std::vector<float> cover(kWidth * kHeight, kDarkness);
  const std::vector<uint8_t> inTurn = Dots(DotMethod::kSearch, cover, kWidth, kHeight);
  std::vector<uint8_t> dots(cover.size(), 0xAA);
  ASSERT_TRUE(PlaceDots(DotMethod::kSearch, cover.data(), kWidth, kWidth, kHeight, dots.data(),
                        kWidth, RunBackwards));
  EXPECT_EQ(dots, inTurn);
  // Strips of 16 rows, each across a seam (every 64 rows) or between seams.
  for (int32_t first = 0; first + 16 <= kHeight; first += 8) {
    int32_t inked = 0;
    for (int32_t i = first * kWidth; i < (first + 16) * kWidth; ++i) inked += inTurn[i];
    EXPECT_NEAR(static_cast<double>(inked) / (16.0 * kWidth), kDarkness, 0.01)
        << "rows " << first << " to " << first + 15;
  }
}

TEST(ToneDotsOrder, BayerFollowsItsMatrix) {
  bool seen[64] = {};
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const uint8_t i = BayerIndex(x, y);
      ASSERT_LT(i, 64);
      EXPECT_FALSE(seen[i]);
      seen[i] = true;
      EXPECT_EQ(BayerIndex(x + 8, y + 16), i);
    }
  }
  EXPECT_EQ(BayerIndex(0, 0), 0);
  EXPECT_EQ(BayerIndex(1, 1), 16);  // the 2 x 2 matrix [0 2; 3 1], times 16
  EXPECT_EQ(BayerIndex(0, 1), 48);
  // A cover of k / 64 inks exactly k positions of the matrix.
  for (const int32_t k : {0, 1, 17, 32, 63, 64}) {
    const std::vector<float> cover(64, static_cast<float>(k) / 64.0f);
    const std::vector<uint8_t> dots = Dots(DotMethod::kBayer, cover, 8, 8);
    int32_t inked = 0;
    for (const uint8_t d : dots) inked += d;
    EXPECT_EQ(inked, k);
  }
}

// --- Two colours --------------------------------------------------------------------------

struct InkWorld {
  GreyTone grey;
  InkSpace space;
  InkPoints inks;
  InkWorld(uint32_t first, uint32_t second) {
    BuildGreyTone({}, nullptr, 0, 0, 0, grey);
    BuildInkSpace(space);
    InkColourPoint(grey, space, 0xFFFFFF, inks.point[0]);
    InkColourPoint(grey, space, first, inks.point[1]);
    InkColourPoint(grey, space, second, inks.point[2]);
  }
  // The plane of a picture given as 0x00BBGGRR per pixel.
  std::vector<float> Targets(const std::vector<uint32_t>& colours) const {
    std::vector<float> plane(3 * colours.size());
    for (size_t i = 0; i < colours.size(); ++i) InkColourPoint(grey, space, colours[i], &plane[3 * i]);
    return plane;
  }
};

// Pure red, pure black and white areas take exactly red ink, black ink and the paper, by
// every method, with black and red in either order.
TEST(ToneInks, PureAreasTakeTheirOwnInk) {
  constexpr int32_t kWidth = 30;
  constexpr int32_t kHeight = 12;
  for (const bool redFirst : {false, true}) {
    const uint32_t first = redFirst ? 0x0000FF : 0x000000;
    const uint32_t second = redFirst ? 0x000000 : 0x0000FF;
    const InkWorld world(first, second);
    std::vector<uint32_t> colours(kWidth * kHeight);
    for (int32_t i = 0; i < kWidth * kHeight; ++i) {
      const int32_t band = (i % kWidth) / 10;
      colours[i] = band == 0 ? 0x0000FF : band == 1 ? 0x000000 : 0xFFFFFF;
    }
    for (const MethodCase& m : kMethods) {
      std::vector<float> targets = world.Targets(colours);
      std::vector<uint8_t> inks(colours.size(), 0xAA);
      ASSERT_TRUE(PlaceInks(m.method, targets.data(), 3 * kWidth, kWidth, kHeight, world.inks,
                            inks.data(), kWidth));
      for (int32_t i = 0; i < kWidth * kHeight; ++i) {
        const uint32_t c = colours[i];
        const uint8_t want = c == 0xFFFFFF ? 0 : c == first ? 1 : 2;
        ASSERT_EQ(inks[i], want) << m.name << " red first " << redFirst << " pixel " << i;
      }
    }
  }
}

// The two-colour search's bands, too, give the same inks in any order (and so on threads):
// a picture from red through greys to blue with noise.
TEST(ToneInks, SearchedBandsGiveTheSameInksInAnyOrder) {
  constexpr int32_t kWidth = 41;
  constexpr int32_t kHeight = 140;
  const InkWorld world(0x000000, 0x0000FF);
  test::Noise noise(3);
  std::vector<uint32_t> colours(kWidth * kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t red = static_cast<uint32_t>(255 * (kHeight - y) / kHeight);
      const uint32_t grey = static_cast<uint32_t>(4 * x + noise.Byte() / 8);
      colours[y * kWidth + x] = red | (grey << 8) | ((grey + static_cast<uint32_t>(y)) / 2 << 16);
    }
  }
  const auto inksBy = [&](RunTasks run) {
    std::vector<float> targets = world.Targets(colours);
    std::vector<uint8_t> inks(colours.size(), 0xAA);
    EXPECT_TRUE(PlaceInks(DotMethod::kSearch, targets.data(), 3 * kWidth, kWidth, kHeight,
                          world.inks, inks.data(), kWidth, run));
    return inks;
  };
  const std::vector<uint8_t> inTurn = inksBy(nullptr);
  EXPECT_EQ(inksBy(RunBackwards), inTurn);
  EXPECT_EQ(inksBy(RunOddFirst), inTurn);
}

// Targets that the halftone has written range by range, as it comes to them, give the inks of
// targets written beforehand: every method, in turn and with runners that take the ranges in
// other orders (the diffusion then mixes the ranges it reaches first itself). Each row is
// written exactly once.
struct RowsWriter {
  const std::vector<float>* source;
  float* targets;
  int32_t width;
  std::vector<int32_t> writes;
};

void WriteRows(void* context, int32_t first, int32_t end) {
  RowsWriter& w = *static_cast<RowsWriter*>(context);
  const size_t floats = 3 * static_cast<size_t>(w.width);
  for (int32_t y = first; y < end; ++y) {
    std::copy_n(w.source->begin() + static_cast<ptrdiff_t>(floats * y), floats,
                w.targets + floats * y);
    ++w.writes[static_cast<size_t>(y)];
  }
}

TEST(ToneInks, TargetsWrittenAsTheHalftoneGoesGiveTheInksOfTargetsWrittenFirst) {
  constexpr int32_t kWidth = 23;
  constexpr int32_t kHeight = 150;  // ranges of 3 rows, the last ones empty
  const InkWorld world(0x000000, 0x0000FF);
  test::Noise noise(5);
  std::vector<uint32_t> colours(kWidth * kHeight);
  for (uint32_t& c : colours) c = noise.Byte() | (noise.Byte() << 8) | (noise.Byte() << 16);
  const std::vector<float> source = world.Targets(colours);
  for (const MethodCase& m : kMethods) {
    std::vector<float> written = source;
    std::vector<uint8_t> want(colours.size(), 0xAA);
    ASSERT_TRUE(PlaceInks(m.method, written.data(), 3 * kWidth, kWidth, kHeight, world.inks,
                          want.data(), kWidth));
    for (const RunTasks run : {static_cast<RunTasks>(nullptr), RunBackwards, RunOddFirst}) {
      std::vector<float> targets(source.size(), -1.0f);
      RowsWriter rows{&source, targets.data(), kWidth, std::vector<int32_t>(kHeight, 0)};
      const TargetWriter writer{WriteRows, &rows};
      std::vector<uint8_t> inks(colours.size(), 0xAA);
      ASSERT_TRUE(PlaceInks(m.method, targets.data(), 3 * kWidth, kWidth, kHeight, world.inks,
                            inks.data(), kWidth, run, &writer));
      EXPECT_EQ(inks, want) << m.name;
      EXPECT_EQ(rows.writes, std::vector<int32_t>(kHeight, 1)) << m.name;
    }
  }
}

// A light red prints mostly red with paper, a dark grey mostly black with paper, and no area
// takes the ink of the other.
TEST(ToneInks, ColoursMixTheNearerInk) {
  constexpr int32_t kSide = 40;
  const InkWorld world(0x000000, 0x0000FF);
  for (const MethodCase& m : kMethods) {
    if (m.method == DotMethod::kThreshold) continue;
    for (const auto& [colour, ink] : {std::pair{0x2828E6u, 2}, std::pair{0x404040u, 1}}) {
      const std::vector<uint32_t> colours(kSide * kSide, colour);
      std::vector<float> targets = world.Targets(colours);
      std::vector<uint8_t> inks(colours.size());
      ASSERT_TRUE(PlaceInks(m.method, targets.data(), 3 * kSide, kSide, kSide, world.inks,
                            inks.data(), kSide));
      int32_t counts[3] = {};
      for (const uint8_t i : inks) ++counts[i];
      EXPECT_GT(counts[ink], kSide * kSide / 2) << m.name << " " << std::hex << colour;
      EXPECT_LT(counts[3 - ink], kSide * kSide / 10) << m.name << " " << std::hex << colour;
    }
  }
}

}  // namespace
}  // namespace dedovezir
