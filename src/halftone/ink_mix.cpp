#include "halftone/ink_mix.h"

namespace dedovezir {
namespace {

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float Distance2(const float a[3], const float b[3]) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return Dot(d, d);
}

}  // namespace

InkTriangle MakeInkTriangle(const InkPoints& inks) {
  InkTriangle t{};
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 3; ++c) t.corner[i][c] = inks.point[i][c];
  }
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 3; ++c) t.edge[i][c] = t.corner[(i + 1) % 3][c] - t.corner[i][c];
    t.edgeLength2[i] = Dot(t.edge[i], t.edge[i]);
  }
  const float toSecond[3] = {-t.edge[2][0], -t.edge[2][1], -t.edge[2][2]};
  t.aa = t.edgeLength2[0];
  t.ab = Dot(t.edge[0], toSecond);
  t.bb = t.edgeLength2[2];
  t.determinant = t.aa * t.bb - t.ab * t.ab;
  t.flat = !(t.determinant > 1e-6f * t.aa * t.bb);
  return t;
}

void NearestMix(const InkTriangle& t, const float colour[3], float weight[3], float nearest[3]) {
  const float d[3] = {colour[0] - t.corner[0][0], colour[1] - t.corner[0][1],
                      colour[2] - t.corner[0][2]};
  if (!t.flat) {
    const float toSecond[3] = {-t.edge[2][0], -t.edge[2][1], -t.edge[2][2]};
    const float ad = Dot(t.edge[0], d);
    const float bd = Dot(toSecond, d);
    const float s = (t.bb * ad - t.ab * bd) / t.determinant;
    const float u = (t.aa * bd - t.ab * ad) / t.determinant;
    if (s >= 0.0f && u >= 0.0f && s + u <= 1.0f) {
      weight[0] = 1.0f - s - u;
      weight[1] = s;
      weight[2] = u;
      if (nearest != nullptr) {
        for (int c = 0; c < 3; ++c) {
          nearest[c] = t.corner[0][c] + s * t.edge[0][c] + u * toSecond[c];
        }
      }
      return;
    }
  }
  // Outside the triangle (or a flat one): the nearest point of the nearest edge.
  float best = -1.0f;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    float s = 0.0f;
    if (t.edgeLength2[i] > 0.0f) {
      const float from[3] = {colour[0] - t.corner[i][0], colour[1] - t.corner[i][1],
                             colour[2] - t.corner[i][2]};
      s = Dot(from, t.edge[i]) / t.edgeLength2[i];
      s = s < 0.0f ? 0.0f : s > 1.0f ? 1.0f : s;
    }
    const float point[3] = {t.corner[i][0] + s * t.edge[i][0], t.corner[i][1] + s * t.edge[i][1],
                            t.corner[i][2] + s * t.edge[i][2]};
    const float distance = Distance2(point, colour);
    if (best < 0.0f || distance < best) {
      best = distance;
      weight[0] = weight[1] = weight[2] = 0.0f;
      weight[i] = 1.0f - s;
      weight[j] += s;
      if (nearest != nullptr) {
        for (int c = 0; c < 3; ++c) nearest[c] = point[c];
      }
    }
  }
}

}  // namespace dedovezir
