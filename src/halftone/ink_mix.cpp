/*
 * Finds the mix of three inks nearest to a colour, in two coordinates. MakeInkTriangle works out
 * the edges and a 2 x 2 inverse once, for NearestMix to use with any number of colours. NearestMix
 * first solves for the weights directly, and turns to the three edges only when the colour lies
 * outside or the triangle is flat.
 */
#include "halftone/ink_mix.h"

namespace dedovezir {

InkTriangle MakeInkTriangle(const InkPlane& plane) {
  InkTriangle t{};
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 2; ++c) t.corner[i][c] = plane.ink[i][c];
  }
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 2; ++c) t.edge[i][c] = t.corner[(i + 1) % 3][c] - t.corner[i][c];
    const float length2 = t.edge[i][0] * t.edge[i][0] + t.edge[i][1] * t.edge[i][1];
    // Zero holds s at 0 in NearestMix, so an edge whose ends coincide counts as its starting
    // corner.
    t.inverseLength2[i] = length2 > 0.0f ? 1.0f / length2 : 0.0f;
  }
  // Columns a = edge 0 and b = -edge 2: a point is corner 0 + s a + u b.
  const float a0 = t.edge[0][0], a1 = t.edge[0][1];
  const float b0 = -t.edge[2][0], b1 = -t.edge[2][1];
  const float aa = a0 * a0 + a1 * a1;
  const float bb = b0 * b0 + b1 * b1;
  const float determinant = a0 * b1 - a1 * b0;
  // The squared determinant is aa * bb * sin^2 of the angle at corner 0, so the test does not
  // depend on the triangle's size: a sine below about 0.001 is flat. An edge of no length compares
  // 0 > 0 and is flat too, which keeps a zero determinant out of the divisions.
  t.flat = !(determinant * determinant > 1e-6f * aa * bb);
  if (!t.flat) {
    t.inverse[0][0] = b1 / determinant;
    t.inverse[0][1] = -b0 / determinant;
    t.inverse[1][0] = -a1 / determinant;
    t.inverse[1][1] = a0 / determinant;
  }
  return t;
}

void NearestMix(const InkTriangle& t, const float colour[2], float weight[3], float nearest[2]) {
  if (!t.flat) {
    const float d0 = colour[0] - t.corner[0][0];
    const float d1 = colour[1] - t.corner[0][1];
    const float s = t.inverse[0][0] * d0 + t.inverse[0][1] * d1;
    const float u = t.inverse[1][0] * d0 + t.inverse[1][1] * d1;
    // With corners (2,2), (6,2), (2,6) and colour (3,4), s is 0.25 and u is 0.5, which leaves 0.25
    // for corner 0.
    if (s >= 0.0f && u >= 0.0f && s + u <= 1.0f) {
      weight[0] = 1.0f - s - u;
      weight[1] = s;
      weight[2] = u;
      nearest[0] = colour[0];
      nearest[1] = colour[1];
      return;
    }
  }
  // Outside the triangle (or a flat one): the nearest point of the nearest edge.
  float best = -1.0f;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const float from0 = colour[0] - t.corner[i][0];
    const float from1 = colour[1] - t.corner[i][1];
    float s = (from0 * t.edge[i][0] + from1 * t.edge[i][1]) * t.inverseLength2[i];
    s = s < 0.0f ? 0.0f : s > 1.0f ? 1.0f : s;
    const float point0 = t.corner[i][0] + s * t.edge[i][0];
    const float point1 = t.corner[i][1] + s * t.edge[i][1];
    const float distance = (point0 - colour[0]) * (point0 - colour[0]) +
                           (point1 - colour[1]) * (point1 - colour[1]);
    // A negative best means no edge has been taken yet; on a tie the earlier edge stays.
    if (best < 0.0f || distance < best) {
      best = distance;
      weight[0] = weight[1] = weight[2] = 0.0f;
      weight[i] = 1.0f - s;
      weight[j] += s;
      nearest[0] = point0;
      nearest[1] = point1;
    }
  }
}

}  // namespace dedovezir
