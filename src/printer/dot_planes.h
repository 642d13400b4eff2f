// Dot planes for the printer encoder from the library's own images: a logo bitmap as the
// logo conversion writes it, or any 24-bit image as the loader hands it on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "printer/printer_encoder.h"

namespace dedovezir::printer {

struct Planes {
  DotPlanes planes;
  std::string error;  // why there are no planes; empty on success
  bool outOfMemory = false;  // the reason is memory, not the picture
  explicit operator bool() const { return error.empty(); }
};

// The dots of a logo bitmap file image (the 1-bit or the 8-bit form). 1-bit: a clear bit
// (palette entry 0, the print colour) prints in the first plane. 8-bit: index 0 (the darker
// print colour) prints in the first plane, index 1 (the lighter) in the second, every other
// index is white. The 8-bit form always has a second plane, even when no pixel uses it.
Planes PlanesFromLogoBitmap(std::span<const uint8_t> file);

// The dots of a bottom-up 24-bit image with rows at byte 54, as the loader returns it
// (header fields biWidth and biHeight). White (0xFFFFFF) prints nothing, every other pixel
// prints. The picture is two-colour when `twoColor` says so, or when a `secondColor`
// (0x00BBGGRR, top byte ignored) is given and its pixels hold both that colour and another
// one that prints; then pixels of exactly the second colour print in the second plane and
// all others in the first. Otherwise every dot is in the first plane: a logo in red alone
// is a one-colour logo.
Planes PlanesFromRgb24(std::span<const uint8_t> image, std::optional<uint32_t> secondColor,
                       bool twoColor);

// True when the colour table of a 1-, 4- or 8-bit bitmap file holds `color` (0x00BBGGRR, top
// byte ignored) and another colour that is not white, as the 8-bit logo bitmap of two print
// colours does when one of them is `color`. The table is its biClrUsed entries (all 2^bits when 0) before bfOffBits;
// other depths have none.
bool ColorTableIsTwoColor(std::span<const uint8_t> file, uint32_t color);

}  // namespace dedovezir::printer
