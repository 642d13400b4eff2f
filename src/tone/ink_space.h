// The colour space the two-colour halftones mix inks in: the lightness of the grey tone,
// 100 x (1 - cover), so that a neutral grey prints with the same cover as in one colour and
// the gamma applies alike; and the chroma a*, b* of CIELAB (D65 white) of the same sRGB
// values, so that distances between a pixel and the inks weigh hue and saturation as the eye
// does. A pixel of exactly an ink's colour (brightness 3, no stretch) lies on that ink.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tone/grey_tone.h"

namespace dedovezir {

inline constexpr int32_t kLabSteps = 4096;

struct InkSpace {
  float linear[kGreySteps + 1];  // sRGB value in sixteenths -> linear light 0 .. 1
  float lab[kLabSteps + 1];      // CIELAB's f(t) at t = i / kLabSteps
};

void BuildInkSpace(InkSpace& space);

// The point (lightness, a*, b*) of channel values in sixteenths of a byte.
void InkPoint(const GreyTone& tone, const InkSpace& space, int32_t blue16, int32_t green16,
              int32_t red16, float point[3]);

// The point of a print colour (0x00BBGGRR as it prints): its channels as they are (no
// brightness curve, no stretch), through the tone's gamma.
void InkColourPoint(const GreyTone& tone, const InkSpace& space, uint32_t color, float point[3]);

// The point of every pixel of 24-bit rows stored bottom-up, three floats each, written top row
// first: picture row r at plane + r x planeStride.
void WriteInkPlane(const GreyTone& tone, const InkSpace& space, const uint8_t* rows,
                   int32_t width, int32_t height, size_t stride, float* plane,
                   size_t planeStride);

}  // namespace dedovezir
