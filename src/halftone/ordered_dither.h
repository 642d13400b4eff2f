#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

// Writes a LevelImage of pattern indices at the start of `destination` (same geometry as
// `source`, or the very same area: each level byte is written after its pixel is read and
// never lands on a pixel not yet read). Writes no other byte. Needs no memory.
// With `channelMaps`, byte v of channel c (0 blue, 1 green, 2 red) is dithered as
// channelMaps[c][v], as if the source had been mapped through the tables first.
void OrderedDither(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
                   size_t stride, const uint8_t (*channelMaps)[256]);

// Without maps: every byte as it is.
void OrderedDither(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
                   size_t stride);

}  // namespace dedovezir
