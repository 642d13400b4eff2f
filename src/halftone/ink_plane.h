// The plane of the three inks: every mix of them lies in it, and so does every error a
// two-colour halftone carries (the difference of two mixes), so the halftones work in two
// coordinates of that plane instead of the three of the ink space. The axes are orthonormal,
// so distances are those of the ink space. Both coordinates are offset so that no ink and
// no mix has one near zero: the difference of a pixel and an ink is then either zero or of a
// size floats hold exactly, and an error that only decays never sinks into subnormal floats
// (which some processors handle a hundred times slower).
#pragma once

#include <cstdint>

#include "halftone/tone_dots.h"

namespace dedovezir {

struct InkPlane {
  float origin[3];   // the paper's point of the ink space
  float axis[2][3];  // unit vectors along the plane, at right angles to each other
  float offset;      // added to both coordinates
  float ink[3][2];   // the inks' coordinates: [0] paper, [1] first colour, [2] second
  // Which ink is nearest to a point v: the first colour is nearer than the paper when
  // v . toFirst > pastFirst, the second nearer than the paper when v . toSecond > pastSecond
  // and nearer than the first when v . firstToSecond > pastFirstToSecond (the halfway lines).
  float toFirst[2], toSecond[2], firstToSecond[2];
  float pastFirst, pastSecond, pastFirstToSecond;
};

InkPlane MakeInkPlane(const InkPoints& inks);

// The coordinates of a point of the ink space (one in the plane, or its projection).
void PlaneCoordinates(const InkPlane& plane, const float point[3], float coordinates[2]);

// The index of the ink nearest to v, ties to the lower index.
inline uint8_t NearestPlaneInk(const InkPlane& p, float v0, float v1) {
  const bool first = v0 * p.toFirst[0] + v1 * p.toFirst[1] > p.pastFirst;
  const bool second = first ? v0 * p.firstToSecond[0] + v1 * p.firstToSecond[1] > p.pastFirstToSecond
                            : v0 * p.toSecond[0] + v1 * p.toSecond[1] > p.pastSecond;
  return static_cast<uint8_t>(second ? 2 : first ? 1 : 0);
}

}  // namespace dedovezir
