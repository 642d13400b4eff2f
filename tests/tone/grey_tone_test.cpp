// Grey and tone of the tone-keeping pipeline: Rec. 601 luma, brightness, the common stretch,
// the gamma curve and the ink space, each the same bits on every platform.
#include "tone/grey_tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/pixel_area.h"
#include "tone/brightness_curve.h"
#include "tone/exact_math.h"
#include "tone/ink_space.h"

namespace dedovezir {
namespace {

uint64_t Fnv(const void* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

TEST(GreyTone, LumaHasTheRec601Weights) {
  EXPECT_EQ(kRedWeight + kGreenWeight + kBlueWeight, 65536);
  EXPECT_EQ(Grey16(kGreySteps, kGreySteps, kGreySteps), kGreySteps);
  EXPECT_EQ(Grey16(0, 0, 0), 0);
  EXPECT_EQ(Grey16(0, 0, kGreySteps), 1220);  // 0.299 x 4080 = 1219.9
  EXPECT_EQ(Grey16(0, kGreySteps, 0), 2395);  // 0.587 x 4080 = 2395.0
  EXPECT_EQ(Grey16(kGreySteps, 0, 0), 465);   // 0.114 x 4080 = 465.1
  for (int32_t v = 0; v <= kGreySteps; v += 16) EXPECT_EQ(Grey16(v, v, v), v);
}

TEST(GreyTone, BrightnessAndStretchAreOneTableForAllChannels) {
  GreyTone tone;
  BuildGreyTone({}, nullptr, 0, 0, 0, tone);
  for (int32_t v = 0; v < 256; ++v) EXPECT_EQ(tone.channel[v], 16 * v);
  uint8_t curve[256];
  BuildBrightnessCurveTable(4, curve);
  BuildGreyTone({4, false, 100}, nullptr, 0, 0, 0, tone);
  for (int32_t v = 0; v < 256; ++v) EXPECT_EQ(tone.channel[v], 16 * curve[v]);
  // The darkest channel value of the picture (50, in blue) goes to 0, the lightest (200, in
  // red) to 255, the same for every channel.
  const test::PixelArea area = test::MakeArea(3, 2, [](int32_t x, int32_t y) {
    return test::Rgb{static_cast<uint8_t>(50 + x), static_cast<uint8_t>(100 + y),
                     static_cast<uint8_t>(x == 2 ? 200 : 120)};
  });
  BuildGreyTone({3, true, 100}, area.data(), area.width, area.height, area.stride, tone);
  EXPECT_EQ(tone.channel[50], 0);
  EXPECT_EQ(tone.channel[200], kGreySteps);
  EXPECT_EQ(tone.channel[125], kGreySteps / 2);
  EXPECT_EQ(tone.channel[0], 0);
  EXPECT_EQ(tone.channel[255], kGreySteps);
  // A picture of one value is not stretched.
  const test::PixelArea flat = test::UniformArea(4, 4, test::Rgb{77, 77, 77});
  BuildGreyTone({3, true, 100}, flat.data(), 4, 4, flat.stride, tone);
  EXPECT_EQ(tone.channel[77], 16 * 77);
}

TEST(GreyTone, GammaCurves) {
  float cover[kGreySteps + 1];
  BuildCoverCurve(kDarknessGamma, cover);
  for (int32_t g = 0; g <= kGreySteps; ++g) {
    ASSERT_EQ(cover[g], static_cast<float>(1.0 - static_cast<double>(g) / kGreySteps));
  }
  for (const int32_t gamma : {kMinGamma, 50, kLinearLightGamma, kMaxGamma}) {
    BuildCoverCurve(gamma, cover);
    EXPECT_EQ(cover[0], 1.0f);
    EXPECT_EQ(cover[kGreySteps], 0.0f);
    for (int32_t g = 1; g <= kGreySteps; ++g) ASSERT_LE(cover[g], cover[g - 1]);
    const double mid = 1.0 - std::pow(0.5, gamma / 100.0);
    EXPECT_NEAR(cover[kGreySteps / 2], mid, 1e-6) << gamma;
  }
}

// Tables made of nothing but IEEE operations: a difference between platforms shows here.
TEST(GreyTone, TablesAreTheSameBitsEverywhere) {
  for (const double x : {1e-9, 0.001, 0.2, 0.5, 0.73, 1.0, 3.0}) {
    EXPECT_NEAR(exact::Pow(x, 2.4), std::pow(x, 2.4), 1e-14 * std::pow(x, 2.4));
    EXPECT_NEAR(exact::Cbrt(x), std::cbrt(x), 1e-15 * std::cbrt(x));
    EXPECT_NEAR(exact::Log(x), std::log(x), 1e-15);
  }
  float cover[kGreySteps + 1];
  BuildCoverCurve(kLinearLightGamma, cover);
  EXPECT_EQ(Fnv(cover, sizeof cover), 0xb0e027b1f0950174ull) << std::hex << Fnv(cover, sizeof cover);
  static InkSpace space;
  BuildInkSpace(space);
  EXPECT_EQ(Fnv(&space, sizeof space), 0x2115234ae279eba7ull) << std::hex << Fnv(&space, sizeof space);
}

TEST(InkSpace, InksAndGreysHaveTheirPlaces) {
  GreyTone tone;
  BuildGreyTone({}, nullptr, 0, 0, 0, tone);
  static InkSpace space;
  BuildInkSpace(space);
  float white[3], black[3], red[3], grey[3];
  InkColourPoint(tone, space, 0xFFFFFF, white);
  InkColourPoint(tone, space, 0x000000, black);
  InkColourPoint(tone, space, 0x0000FF, red);
  InkColourPoint(tone, space, 0x808080, grey);
  EXPECT_FLOAT_EQ(white[0], 100.0f);
  EXPECT_NEAR(white[1], 0.0f, 0.01f);
  EXPECT_NEAR(white[2], 0.0f, 0.01f);
  EXPECT_EQ(black[0], 0.0f);
  EXPECT_NEAR(red[0], 29.9f, 0.02f);   // the lightness of red's luma
  EXPECT_NEAR(red[1], 80.1f, 0.1f);    // CIELAB a*, b* of sRGB red
  EXPECT_NEAR(red[2], 67.2f, 0.1f);
  EXPECT_NEAR(grey[0], 100.0f * 128 / 255, 0.01f);  // a grey's lightness is its byte
  EXPECT_NEAR(grey[1], 0.0f, 0.01f);
}

}  // namespace
}  // namespace dedovezir
