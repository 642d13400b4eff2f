// The inks' plane: its coordinates keep the distances of the ink space, keep every ink and
// mix away from zero, and name the nearest ink as the distances in the ink space do.
#include "halftone/ink_plane.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/noise.h"

namespace dedovezir {
namespace {

float Distance2(const float a[3], const float b[3]) {
  float sum = 0.0f;
  for (int c = 0; c < 3; ++c) sum += (a[c] - b[c]) * (a[c] - b[c]);
  return sum;
}

// Black, red and paper as the ink space places them; three inks on a line; two inks alike;
// all three alike (both colours printing as paper).
const InkPoints kInkSets[] = {
    {{{100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {46.0f, 78.0f, 62.0f}}},
    {{{100.0f, 0.0f, 0.0f}, {50.0f, 10.0f, -5.0f}, {0.0f, 20.0f, -10.0f}}},
    {{{100.0f, 0.0f, 0.0f}, {30.0f, 40.0f, 20.0f}, {30.0f, 40.0f, 20.0f}}},
    {{{100.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}}},
};

// The point w0 x ink 0 + w1 x ink 1 + w2 x ink 2.
void Mix(const InkPoints& inks, float w1, float w2, float point[3]) {
  for (int c = 0; c < 3; ++c) {
    point[c] = (1.0f - w1 - w2) * inks.point[0][c] + w1 * inks.point[1][c] + w2 * inks.point[2][c];
  }
}

TEST(InkPlane, KeepsDistancesAndEveryCoordinateAwayFromZero) {
  for (const InkPoints& inks : kInkSets) {
    const InkPlane plane = MakeInkPlane(inks);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(Distance2(plane.axis[k], origin), 1.0f, 1e-5f);
    float dot = 0.0f;
    for (int c = 0; c < 3; ++c) dot += plane.axis[0][c] * plane.axis[1][c];
    EXPECT_NEAR(dot, 0.0f, 1e-5f);
    test::Noise noise(7);
    for (int i = 0; i < 200; ++i) {
      const float w1 = noise.Byte() / 510.0f;
      const float w2 = noise.Byte() / 510.0f;
      float a[3], b[3];
      Mix(inks, w1, w2, a);
      Mix(inks, w2, w1, b);
      float qa[2], qb[2];
      PlaneCoordinates(plane, a, qa);
      PlaneCoordinates(plane, b, qb);
      const float plane2 = (qa[0] - qb[0]) * (qa[0] - qb[0]) + (qa[1] - qb[1]) * (qa[1] - qb[1]);
      EXPECT_NEAR(std::sqrt(plane2), std::sqrt(Distance2(a, b)), 1e-3f);
      for (const float q : {qa[0], qa[1]}) EXPECT_GE(q, 1.0f);
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(plane.ink[k][0], 1.0f);
      EXPECT_GE(plane.ink[k][1], 1.0f);
    }
  }
}

// Points all over the plane and past the triangle: the nearest ink by the halfway lines is
// the nearest by distance, but where two are within rounding of each other; an ink's own
// point is that ink, and inks alike go to the lower index.
TEST(InkPlane, NamesTheNearestInk) {
  for (const InkPoints& inks : kInkSets) {
    const InkPlane plane = MakeInkPlane(inks);
    test::Noise noise(9);
    for (int i = 0; i < 2000; ++i) {
      float point[3];
      Mix(inks, (noise.Byte() - 64) / 128.0f, (noise.Byte() - 64) / 128.0f, point);
      float q[2];
      PlaneCoordinates(plane, point, q);
      float d[3];
      for (int k = 0; k < 3; ++k) d[k] = Distance2(point, inks.point[k]);
      const int nearest = NearestPlaneInk(plane, q[0], q[1]);
      for (int k = 0; k < 3; ++k) {
        EXPECT_LE(d[nearest], d[k] + 0.01f) << "point " << i << " ink " << k;
      }
    }
    for (int k = 0; k < 3; ++k) {
      int want = k;
      for (int j = 0; j < k; ++j) {
        if (Distance2(inks.point[j], inks.point[k]) == 0.0f) {
          want = j;
          break;
        }
      }
      EXPECT_EQ(NearestPlaneInk(plane, plane.ink[k][0], plane.ink[k][1]), want) << "ink " << k;
    }
  }
}

}  // namespace
}  // namespace dedovezir
