// The two-colour search's screens: the trials worked out eight pixels at a time leave it the
// same inks as the bounds, for inks far apart, close together and in a line, on pictures
// whose rows end in fewer than eight pixels or are narrower than eight.
#include "halftone/searched_dots.h"

#include <gtest/gtest.h>

#include <vector>

#include "halftone/ink_plane.h"
#include "support/noise.h"
#include "tone/grey_tone.h"
#include "tone/ink_space.h"

namespace dedovezir {
namespace {

struct ScreenCase {
  const char* name;
  uint32_t first, second;  // the inks, 0x00BBGGRR
  int32_t width, height;
};

const ScreenCase kScreenCases[] = {
    {"black and red", 0x000000, 0x0000FF, 203, 130},
    {"red and blue", 0x0000FF, 0xFF0000, 64, 90},
    {"black and a dark grey", 0x000000, 0x303030, 37, 70},
    {"black and grey in a line with white", 0x000000, 0x808080, 9, 80},
    {"one pixel wide", 0x000000, 0x0000FF, 1, 60},
    {"narrower than eight", 0x0000FF, 0x000000, 7, 50},
};

TEST(SearchInks, TrialsLeaveTheSameInksAsBounds) {
  if (!InkSearchScreenRuns(InkSearchScreen::kTrials)) {
    GTEST_SKIP() << "the trials do not run on this processor";
  }
  for (const ScreenCase& c : kScreenCases) {
    GreyTone grey;
    InkSpace space;
    BuildGreyTone({}, nullptr, 0, 0, 0, grey);
    BuildInkSpace(space);
    InkPoints points;
    InkColourPoint(grey, space, 0xFFFFFF, points.point[0]);
    InkColourPoint(grey, space, c.first, points.point[1]);
    InkColourPoint(grey, space, c.second, points.point[2]);
    // Colours from red at the top to none at the bottom, greys across, blue by noise: every
    // mix of the inks, so that the search has changes and swaps of every kind to make.
    const size_t pixels = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
    std::vector<float> targets(3 * pixels);
    test::Noise noise(11);
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        const uint32_t red = static_cast<uint32_t>(255 * (c.height - y) / c.height);
        const uint32_t green = static_cast<uint32_t>(255 * x / c.width);
        const uint32_t colour = red | (green << 8) | (static_cast<uint32_t>(noise.Byte()) << 16);
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(c.width) + x;
        InkColourPoint(grey, space, colour, &targets[3 * at]);
      }
    }
    // Floyd-Steinberg mixes the targets in place and gives the search its start.
    const size_t stride = 3 * static_cast<size_t>(c.width);
    std::vector<uint8_t> start(pixels);
    ASSERT_TRUE(PlaceInks(DotMethod::kFloydSteinberg, targets.data(), stride, c.width, c.height,
                          points, start.data(), static_cast<size_t>(c.width)))
        << c.name;
    const InkPlane plane = MakeInkPlane(points);
    const auto searched = [&](InkSearchScreen screen) {
      std::vector<uint8_t> inks = start;
      EXPECT_TRUE(SearchInksBy(screen, targets.data(), stride, c.width, c.height, plane,
                               inks.data(), static_cast<size_t>(c.width)))
          << c.name;
      return inks;
    };
    const std::vector<uint8_t> byBounds = searched(InkSearchScreen::kBounds);
    EXPECT_NE(byBounds, start) << c.name << ": the search changed nothing";
    EXPECT_EQ(searched(InkSearchScreen::kTrials), byBounds) << c.name;
  }
}

}  // namespace
}  // namespace dedovezir
