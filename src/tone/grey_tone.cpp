/*
 * Turns 24-bit pixels into ink cover through tables, so brightness, stretch and gamma are worked
 * out per table entry, not per pixel. BuildGreyTone must fill the GreyTone first, reading the
 * pixels just for a stretch; WriteCoverPlane then looks up each pixel in it.
 */
#include "tone/grey_tone.h"

#include "tone/brightness_curve.h"
#include "tone/exact_math.h"

namespace dedovezir {

void BuildCoverCurve(int32_t gamma, float cover[kGreySteps + 1]) {
  const double exponent = static_cast<double>(gamma) / 100.0;
  for (int32_t g = 0; g <= kGreySteps; ++g) {
    const double v = static_cast<double>(g) / kGreySteps;
    // Gamma 100 bypasses Pow, whose logarithm and exponential could round v slightly off.
    cover[g] = static_cast<float>(1.0 - (gamma == kDarknessGamma ? v : exact::Pow(v, exponent)));
  }
}

void BuildGreyTone(const GreyToneSettings& settings, const uint8_t* pixels, int32_t width,
                   int32_t height, size_t stride, GreyTone& tone) {
  uint8_t curve[256];
  BuildBrightnessCurveTable(settings.brightness, curve);
  int32_t lowest = 0;
  int32_t highest = 255;
  // A non-empty area marks at least one byte, so both scans below end within seen.
  if (settings.stretch && pixels != nullptr && width > 0 && height > 0) {
    bool seen[256] = {};
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
      for (size_t i = 0; i < rowBytes; ++i) seen[row[i]] = true;
    }
    // The curve never falls, so the extremes of the curved values are those of the bytes.
    int32_t low = 0;
    while (!seen[low]) ++low;
    int32_t high = 255;
    while (!seen[high]) --high;
    // Equal ends would make span zero and divide by it below, so the range stays 0 to 255.
    if (curve[high] > curve[low]) {
      lowest = curve[low];
      highest = curve[high];
    }
  }
  const int32_t span = highest - lowest;
  for (int32_t v = 0; v < 256; ++v) {
    const int32_t curved = curve[v] < lowest ? 0 : curve[v] - lowest;
    // Adding span rounds to nearest: with span 150, curved 1 gives 8310 / 300 = 27; with span 255
    // the result is exactly 16 * curved.
    const int32_t stretched = (2 * kGreySteps * curved + span) / (2 * span);
    tone.channel[v] = static_cast<uint16_t>(stretched > kGreySteps ? kGreySteps : stretched);
    tone.weighted[0][v] = kBlueWeight * tone.channel[v];
    tone.weighted[1][v] = kGreenWeight * tone.channel[v];
    tone.weighted[2][v] = kRedWeight * tone.channel[v];
  }
  BuildCoverCurve(settings.gamma, tone.cover);
}

void WriteCoverPlane(const GreyTone& tone, const uint8_t* rows, int32_t width, int32_t height,
                     size_t stride, float* plane, size_t planeStride) {
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* p = rows + static_cast<size_t>(height - 1 - r) * stride;
    float* out = plane + static_cast<size_t>(r) * planeStride;
    for (int32_t x = 0; x < width; ++x, p += 3) {
      const int32_t sum = tone.weighted[0][p[0]] + tone.weighted[1][p[1]] + tone.weighted[2][p[2]];
      // Full channels sum to 4080 * 65536, which fits 32 bits and gives index 4080, the last entry
      // of cover.
      out[x] = tone.cover[(sum + 32768) >> 16];
    }
  }
}

}  // namespace dedovezir
