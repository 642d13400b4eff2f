// The nearest mix of three inks to a colour: the point of the triangle the ink points span
// (its edges and corners included) closest to the colour, with its weights, one per ink.
#pragma once

#include "halftone/tone_dots.h"

namespace dedovezir {

struct InkTriangle {
  float corner[3][3];
  float edge[3][3];      // corner[(i + 1) % 3] - corner[i]
  float edgeLength2[3];  // |edge[i]|^2
  // The plane's Gram matrix of edges 0 (corner 0 to 1) and 2 reversed (corner 0 to 2), and
  // its determinant; flat is true when the corners lie on a line (or coincide).
  float aa, ab, bb, determinant;
  bool flat;
};

InkTriangle MakeInkTriangle(const InkPoints& inks);

// Writes the weights (each 0 .. 1, summing to 1) and returns nothing; `nearest`, when not
// null, gets the mixed point.
void NearestMix(const InkTriangle& triangle, const float colour[3], float weight[3],
                float nearest[3]);

}  // namespace dedovezir
