// Photo-like test pictures for the benchmarks, and their bitmap files in every depth the
// loader reads. Independent of the library, so the comparison script's tool can use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

using Bytes = std::vector<uint8_t>;

// 24-bit rows (blue, green, red), bottom row first, stride (3 x width + 3) & ~3, padding zero.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  size_t stride = 0;
  Bytes rows;
};

// Smooth gradients, sensor-like noise, hard-edged shapes and thin dark strokes, so that
// every stage sees the mix of content a scanned or photographed logo has. Deterministic for
// a given size and seed.
Picture MakePhotoLike(int32_t width, int32_t height, uint32_t seed = 1);

// Whole bitmap files (classic 40-byte header, bottom-up).
Bytes Encode24(const Picture& picture);
// 8 bits with a 3-3-2 colour table of 256 entries.
Bytes EncodePalette8(const Picture& picture);
// The same indexes, run-length encoded (BI_RLE8).
Bytes EncodeRle8(const Picture& picture);
// 16 bits, BI_RGB (5-5-5).
Bytes Encode16(const Picture& picture);
// 32 bits, BI_RGB (blue, green, red, unused).
Bytes Encode32(const Picture& picture);

// False when the file cannot be written whole.
bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace bench
