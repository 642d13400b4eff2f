#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

// Writes a LevelImage of nearest-pattern indices with the errors spread over 12 neighbours,
// at the start of `destination` (same geometry as `source`, or the very same area: each level
// byte is written after its pixel is read and never lands on a pixel not yet read). Writes no
// other byte. False when the error rows cannot be had (nothing written then), else true.
// With `channelMaps`, byte v of channel c (0 blue, 1 green, 2 red) is taken as
// channelMaps[c][v], as if the source had been mapped through the tables first.
bool ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
                    size_t stride, const uint8_t (*channelMaps)[256]);

// The same levels with one row at a time, as built where the registers cannot carry rows in
// flight (no SSE2, or WebAssembly).
bool ErrorDiffusionRowByRow(const uint8_t* source, uint8_t* destination, int32_t height,
                            int32_t width, size_t stride, const uint8_t (*channelMaps)[256]);

// Without maps: every byte as it is.
bool ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
                    size_t stride);

}  // namespace dedovezir
