#include "halftone/ink_plane.h"

#include <cmath>

namespace dedovezir {
namespace {

float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// a / |a|, or false when a is too short to give a direction.
bool Normalise(const float a[3], float unit[3], float longest) {
  const float length = std::sqrt(Dot3(a, a));
  if (!(length > 1e-4f * longest) || !(length > 0.0f)) return false;
  for (int c = 0; c < 3; ++c) unit[c] = a[c] / length;
  return true;
}

// The halfway line between inks a and b: v . d > past where b is the nearer.
void Halfway(const float a[2], const float b[2], float d[2], float& past) {
  d[0] = b[0] - a[0];
  d[1] = b[1] - a[1];
  past = 0.5f * ((b[0] * b[0] + b[1] * b[1]) - (a[0] * a[0] + a[1] * a[1]));
}

}  // namespace

InkPlane MakeInkPlane(const InkPoints& inks) {
  InkPlane p{};
  for (int c = 0; c < 3; ++c) p.origin[c] = inks.point[0][c];
  float edge[2][3];
  for (int k = 0; k < 2; ++k) {
    for (int c = 0; c < 3; ++c) edge[k][c] = inks.point[k + 1][c] - inks.point[0][c];
  }
  const float length2[2] = {Dot3(edge[0], edge[0]), Dot3(edge[1], edge[1])};
  const int along = length2[1] > length2[0] ? 1 : 0;
  const float longest = std::sqrt(length2[along]);
  // The first axis along the longer edge from the paper, the second along what the other
  // edge has beside it; where the inks leave no direction (they coincide, or lie on a line),
  // any unit vector at right angles stands in.
  if (!Normalise(edge[along], p.axis[0], longest)) {
    p.axis[0][0] = 1.0f;
    p.axis[0][1] = p.axis[0][2] = 0.0f;
  }
  const float* other = edge[1 - along];
  const float projection = Dot3(other, p.axis[0]);
  float across[3];
  for (int c = 0; c < 3; ++c) across[c] = other[c] - projection * p.axis[0][c];
  if (!Normalise(across, p.axis[1], longest)) {
    // At right angles to the first axis: its cross product with the unit vector of its
    // smallest component.
    const float* a = p.axis[0];
    const int smallest = std::fabs(a[0]) <= std::fabs(a[1]) && std::fabs(a[0]) <= std::fabs(a[2]) ? 0
                         : std::fabs(a[1]) <= std::fabs(a[2])                                    ? 1
                                                                                                 : 2;
    float unit[3] = {0.0f, 0.0f, 0.0f};
    unit[smallest] = 1.0f;
    const float cross[3] = {a[1] * unit[2] - a[2] * unit[1], a[2] * unit[0] - a[0] * unit[2],
                            a[0] * unit[1] - a[1] * unit[0]};
    Normalise(cross, p.axis[1], 0.0f);
  }
  // Every mix lies within the longer edge of the paper, so this keeps every coordinate of an
  // ink or a mix at 2 or more, 1 or more whatever the rounding.
  p.offset = std::ceil(longest) + 2.0f;
  for (int k = 0; k < 3; ++k) PlaneCoordinates(p, inks.point[k], p.ink[k]);
  Halfway(p.ink[0], p.ink[1], p.toFirst, p.pastFirst);
  Halfway(p.ink[0], p.ink[2], p.toSecond, p.pastSecond);
  Halfway(p.ink[1], p.ink[2], p.firstToSecond, p.pastFirstToSecond);
  return p;
}

void PlaneCoordinates(const InkPlane& plane, const float point[3], float coordinates[2]) {
  const float d[3] = {point[0] - plane.origin[0], point[1] - plane.origin[1],
                      point[2] - plane.origin[2]};
  for (int k = 0; k < 2; ++k) coordinates[k] = Dot3(d, plane.axis[k]) + plane.offset;
}

}  // namespace dedovezir
