#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

// 5000 x ln p for the 97 primes 2 to 509, rounded to the nearest integer.
extern const int32_t PrimeLogTable[97];

// Approximately 5000 x ln n (n >= 1), as the sum of the prime logarithms of n's factors.
int32_t IntLog5000(int32_t n);

// table[v] = 255 x (v / 255)^(exponent2048 / 2048), by the integer search over odd midpoints.
void BuildBrightnessTable(int32_t exponent2048, uint8_t table[256]);

// The table of brightness `level` (1, 2 lighter; 4, 5 darker; anything else the identity).
// Every table is non-decreasing.
void BuildBrightnessCurveTable(int32_t level, uint8_t table[256]);

// Replaces the first 3 x width bytes of each row through the table of `level` (1, 2 lighter;
// 4, 5 darker; anything else unchanged).
void ApplyBrightnessCurve(int32_t level, int32_t width, int32_t height, size_t stride,
                          uint8_t* pixels);

}  // namespace dedovezir
