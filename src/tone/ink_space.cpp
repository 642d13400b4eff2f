#include "tone/ink_space.h"

#include "tone/exact_math.h"

namespace dedovezir {
namespace {

// Linear sRGB to CIE XYZ (D65), each row divided by the white's X, Y or Z.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteZ = 1.08883;
constexpr float kToX[3] = {static_cast<float>(0.4124564 / kWhiteX),
                           static_cast<float>(0.3575761 / kWhiteX),
                           static_cast<float>(0.1804375 / kWhiteX)};
constexpr float kToY[3] = {0.2126729f, 0.7151522f, 0.0721750f};
constexpr float kToZ[3] = {static_cast<float>(0.0193339 / kWhiteZ),
                           static_cast<float>(0.1191920 / kWhiteZ),
                           static_cast<float>(0.9503041 / kWhiteZ)};

float LabF(const InkSpace& space, float t) {
  if (!(t > 0.0f)) return space.lab[0];
  const float at = t * static_cast<float>(kLabSteps);
  if (at >= static_cast<float>(kLabSteps)) return space.lab[kLabSteps];
  const int32_t i = static_cast<int32_t>(at);
  const float fraction = at - static_cast<float>(i);
  return space.lab[i] + fraction * (space.lab[i + 1] - space.lab[i]);
}

// The tables take a millisecond or so to work out with the exact functions, more than the
// rest of a small two-colour logo; they are the same for every call, so they are worked out
// once (thread-safely, on first use) and copied.
InkSpace MakeInkSpace() {
  InkSpace space;
  for (int32_t v = 0; v <= kGreySteps; ++v) {
    const double c = static_cast<double>(v) / kGreySteps;
    space.linear[v] = static_cast<float>(
        c <= 0.04045 ? c / 12.92 : exact::Pow((c + 0.055) / 1.055, 2.4));
  }
  // CIELAB's f: the cube root above (6/29)^3, a straight line below it. Both have bounded
  // slope there, so linear interpolation in 4096 steps is within 5e-6 of it.
  constexpr double kDelta = 6.0 / 29.0;
  for (int32_t i = 0; i <= kLabSteps; ++i) {
    const double t = static_cast<double>(i) / kLabSteps;
    space.lab[i] = static_cast<float>(t > kDelta * kDelta * kDelta
                                          ? exact::Cbrt(t)
                                          : t / (3.0 * kDelta * kDelta) + 4.0 / 29.0);
  }
  return space;
}

}  // namespace

void BuildInkSpace(InkSpace& space) {
  static const InkSpace kBuilt = MakeInkSpace();
  space = kBuilt;
}

void InkPoint(const GreyTone& tone, const InkSpace& space, int32_t blue16, int32_t green16,
              int32_t red16, float point[3]) {
  const float r = space.linear[red16];
  const float g = space.linear[green16];
  const float b = space.linear[blue16];
  const float fx = LabF(space, kToX[0] * r + kToX[1] * g + kToX[2] * b);
  const float fy = LabF(space, kToY[0] * r + kToY[1] * g + kToY[2] * b);
  const float fz = LabF(space, kToZ[0] * r + kToZ[1] * g + kToZ[2] * b);
  point[0] = 100.0f * (1.0f - tone.cover[Grey16(blue16, green16, red16)]);
  point[1] = 500.0f * (fx - fy);
  point[2] = 200.0f * (fy - fz);
}

void InkColourPoint(const GreyTone& tone, const InkSpace& space, uint32_t color, float point[3]) {
  const int32_t red = static_cast<int32_t>(color & 0xFF);
  const int32_t green = static_cast<int32_t>((color >> 8) & 0xFF);
  const int32_t blue = static_cast<int32_t>((color >> 16) & 0xFF);
  InkPoint(tone, space, 16 * blue, 16 * green, 16 * red, point);
}

void WriteInkPlane(const GreyTone& tone, const InkSpace& space, const uint8_t* rows,
                   int32_t width, int32_t height, size_t stride, float* plane,
                   size_t planeStride) {
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* p = rows + static_cast<size_t>(height - 1 - r) * stride;
    float* out = plane + static_cast<size_t>(r) * planeStride;
    for (int32_t x = 0; x < width; ++x, p += 3, out += 3) {
      InkPoint(tone, space, tone.channel[p[0]], tone.channel[p[1]], tone.channel[p[2]], out);
    }
  }
}

}  // namespace dedovezir
