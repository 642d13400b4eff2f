// PNG files as the classic 24-bit bitmap file that every command reads. Decoded with libspng:
// any colour type and bit depth, interlaced or not, transparency chunks applied (a palette's
// alphas, a grey or RGB colour key), gamma left alone as bitmap sources have none; alpha is
// laid over white. A library of its own (dedovezir_png), built where libspng is found.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace dedovezir::png {

enum class Failure {
  kNone,
  kBroken,    // not an intact PNG file; `reason` is the decoder's message
  kTooLarge,  // intact, but its bitmap would not fit 32-bit sizes; see width and height
  kRowsTooLong,  // intact, but a row holds more bytes than the decoder takes (4 GiB, or what
                 // the platform's sizes hold); see width and height
  kMemory,    // memory ran out (for the decoder or the picture)
};

struct PngBitmap {
  Failure failure = Failure::kNone;
  std::string reason;
  uint32_t width = 0;  // from the header, once it has been read
  uint32_t height = 0;
  std::vector<uint8_t> file;  // the bitmap file, on success
  explicit operator bool() const { return failure == Failure::kNone; }
};

// The whole PNG from a file open for reading at its first byte, or from the file's bytes.
PngBitmap DecodePng(std::FILE* file);
PngBitmap DecodePng(std::span<const uint8_t> bytes);

// The header alone: width and height (1 to 2^31 - 1 each) are set on success, and for a
// header whose rows are too long for the decoder (kRowsTooLong).
PngBitmap ReadPngHeader(std::FILE* file);
PngBitmap ReadPngHeader(std::span<const uint8_t> bytes);

}  // namespace dedovezir::png
