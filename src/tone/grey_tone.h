// Grey and tone of the tone-keeping printer pipeline: each channel through the brightness
// curve and an optional levels stretch (one stretch for all three channels, so colours keep
// their relations), grey as luma, and the grey's ink cover through a gamma curve.
//
// Grey is luma with the Rec. 601 weights 0.299 red, 0.587 green, 0.114 blue on the sRGB
// values as stored, on the stored values and not on linear light, so that cover equals
// darkness: a grey byte v prints 1 - v / 255 of ink. Of the two usual weightings these give
// a colour the grey closest to the one of its own luminance (the grey that looks as light):
// over photographs the luma differs from that grey by 0.006 of full scale on average, with
// sRGB's own Rec. 709 weights (0.2126 / 0.7152 / 0.0722, right for linear light) by 0.012,
// as on stored values the larger red and blue shares make up for the gamma's compression;
// on the pure colours of logos the two are alike. They are also what most tools make a grey
// picture by, so a print here has the tones of the grey version a user sees elsewhere.
//
// The tone curve: cover = 1 - (grey / 255)^(gamma / 100). Gamma 100, the default, is cover
// equal to darkness, the usual convention for printing and what a thermal printer's spreading
// dots come closest to; 220 is linear light (cover = 1 - luminance, darker mid-tones); below
// 100 it lightens the mid-tones to make up for dots that grow (dot gain).
#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

// Channel values and greys are carried in sixteenths of a byte: 0 .. kGreySteps.
inline constexpr int32_t kGreySteps = 16 * 255;

inline constexpr int32_t kNeutralBrightness = 3;
inline constexpr int32_t kDarknessGamma = 100;
inline constexpr int32_t kLinearLightGamma = 220;
inline constexpr int32_t kMinGamma = 25;
inline constexpr int32_t kMaxGamma = 400;

struct GreyToneSettings {
  int32_t brightness = kNeutralBrightness;  // 1, 2 lighter; 3 as is; 4, 5 darker
  bool stretch = false;                     // levels: the darkest channel value to 0, the lightest to 255
  int32_t gamma = kDarknessGamma;           // hundredths, kMinGamma .. kMaxGamma
};

struct GreyTone {
  uint16_t channel[256];           // byte -> sixteenths, after brightness and stretch
  // byte -> its channel value times the channel's luma weight, [0] blue, [1] green, [2] red:
  // a grey is then three look-ups and a shift (Grey16 of the channel values, the same sums).
  int32_t weighted[3][256];
  float cover[kGreySteps + 1];     // grey in sixteenths -> ink cover, 0 (paper) .. 1 (ink)
};

// Rec. 601 luma weights in 65536ths, rounded to nearest (they sum to 65536).
inline constexpr int32_t kRedWeight = 19595;
inline constexpr int32_t kGreenWeight = 38470;
inline constexpr int32_t kBlueWeight = 7471;

// The grey (sixteenths) of channel values in sixteenths, rounded to nearest.
inline int32_t Grey16(int32_t blue, int32_t green, int32_t red) {
  return (kRedWeight * red + kGreenWeight * green + kBlueWeight * blue + 32768) >> 16;
}

// The tables for a picture: the stretch reads the area's darkest and lightest channel value
// after the brightness curve (rows of 3 x width bytes, `stride` apart); without a stretch the
// area is not read. A picture of one value is not stretched.
void BuildGreyTone(const GreyToneSettings& settings, const uint8_t* pixels, int32_t width,
                   int32_t height, size_t stride, GreyTone& tone);

// 1 - (g / kGreySteps)^(gamma / 100) for every g, the same bits on every platform.
void BuildCoverCurve(int32_t gamma, float cover[kGreySteps + 1]);

// The ink cover of every pixel of 24-bit rows stored bottom-up (Rgb24Image rows), written
// top row first: picture row r (stored row height - 1 - r) at plane + r x planeStride.
void WriteCoverPlane(const GreyTone& tone, const uint8_t* rows, int32_t width, int32_t height,
                     size_t stride, float* plane, size_t planeStride);

}  // namespace dedovezir
