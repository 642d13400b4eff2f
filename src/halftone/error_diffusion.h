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

// The ways to the same levels: one row at a time; four rows in flight in 128-bit registers
// (SSE2); eight in 256-bit ones (AVX2, 64-bit x86 with a processor that has it). Each image
// takes the widest that runs, and an image too narrow for a path the narrower one.
enum class DiffusionPath { kRowByRow, kFourRows128, kEightRows256 };

// Whether `path` is built in and the processor runs it.
bool DiffusionPathRuns(DiffusionPath path);

// ErrorDiffusion by `path` or, for an image too narrow for it, the narrower ones: for the
// tests and benchmarks that hold the paths side by side. False, nothing written, where
// `path` does not run.
bool ErrorDiffusionBy(DiffusionPath path, const uint8_t* source, uint8_t* destination,
                      int32_t height, int32_t width, size_t stride,
                      const uint8_t (*channelMaps)[256]);

// Without maps: every byte as it is.
bool ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
                    size_t stride);

}  // namespace dedovezir
