// The nearest mix of three inks to a colour: the point of the triangle the ink points span
// (its edges and corners included) closest to the colour, with its weights, one per ink.
// Worked out in the inks' plane (halftone/ink_plane.h): the colour's nearest point of the
// triangle is that of its projection onto the plane.
#pragma once

#include "halftone/ink_plane.h"

namespace dedovezir {

struct InkTriangle {
  float corner[3][2];         // the inks' plane coordinates
  float edge[3][2];           // corner[(i + 1) % 3] - corner[i]
  float inverseLength2[3];    // 1 / |edge[i]|^2, or 0 for an edge of no length
  // The inverse of the matrix of edges 0 (corner 0 to 1) and 2 reversed (corner 0 to 2): the
  // weights of corners 1 and 2 of a point; flat is true when the corners lie on a line (or
  // coincide), and the inverse is then unused.
  float inverse[2][2];
  bool flat;
};

InkTriangle MakeInkTriangle(const InkPlane& plane);

// The weights (each 0 .. 1, summing to 1) of the nearest mix to a colour given by its plane
// coordinates, and the mix's coordinates.
void NearestMix(const InkTriangle& triangle, const float colour[2], float weight[3],
                float nearest[2]);

}  // namespace dedovezir
