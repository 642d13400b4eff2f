#include "host/pixel_size.h"

#include "bitmap/rgb_bitmap.h"
#include "host/jobs.h"

namespace dedovezir::host {

std::optional<Failure> CheckPixelsSize(uint32_t width, uint32_t height) {
  if (Rgb24FileSize(width, height) != 0) return std::nullopt;
  // The size is refused before any pixel is read, so no pixels are needed for its words.
  return BitmapFromPixels(width, height, {}, 0, 3).failure();
}

}  // namespace dedovezir::host
