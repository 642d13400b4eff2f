// Builds bitmap files in memory for tests, and reads back what the library wrote.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/logo_api.h"

namespace dedovezir::test {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t b, g, r;
  bool operator==(const Rgb&) const = default;
};

// Header fields of a file to build; the defaults make a classic bottom-up 24-bit file.
struct BmpHeader {
  int32_t width = 1;
  int32_t height = 1;  // negative for top-down
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t infoSize = 40;
  uint16_t type = 0x4D42;  // "BM"
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint32_t clrUsed = 0;
  uint32_t xPels = 0;
  uint32_t yPels = 0;
};

// Headers, then `between` (colour table or masks), then `pixels`; bfOffBits points at the
// pixels and bfSize is the total.
Bytes MakeBmp(const BmpHeader& header, const Bytes& between, const Bytes& pixels);

// A classic 24-bit file whose pixel (x, y) (y = stored row, 0 = bottom) is pixel(x, y).
Bytes Make24(int32_t width, int32_t height, const std::function<Rgb(int32_t, int32_t)>& pixel,
             const BmpHeader& extra = {});

// The 24-bit pixel (x, y) of a file or block with rows at byte 54.
Rgb PixelAt(const Bytes& file, int32_t x, int32_t y);

uint16_t U16At(const Bytes& bytes, size_t offset);
uint32_t U32At(const Bytes& bytes, size_t offset);
int32_t I32At(const Bytes& bytes, size_t offset);

// A colour table of BGR0 entries.
Bytes ColorTable(const std::vector<Rgb>& entries);

}  // namespace dedovezir::test
