/*
 * Decides from the alpha values whether a bitmap can pass through untouched, and otherwise blends
 * its decoded pixels with white. The alpha is copied into a plane of its own while the source is
 * still locked, because decoding consumes the source and yields 24-bit colours only. The image and
 * the plane are then walked together, bottom row first.
 */
#include "host/bitmap_source.h"

#include <span>
#include <utility>

#include "bitmap/alpha_mask.h"
#include "bitmap/bitmap_format.h"
#include "bitmap/loader.h"
#include "bitmap/rgb_bitmap.h"
#include "host/status_words.h"

namespace dedovezir::host {
namespace {

using platform::OwnedBlock;

// Stops at the first alpha other than 255; a picture without pixels counts as opaque.
bool AllOpaque(std::span<const uint8_t> file, const AlphaMask& alpha) {
  for (uint32_t row = 0; row < static_cast<uint32_t>(alpha.height); ++row) {
    for (uint32_t x = 0; x < static_cast<uint32_t>(alpha.width); ++x) {
      if (AlphaAt(file, alpha, x, row) != 255) return false;
    }
  }
  return true;
}

// Every pixel's alpha, the bottom row first as the loader stores its rows: one byte per
// pixel, width apart. Empty when the block cannot be had.
OwnedBlock AlphaPlane(std::span<const uint8_t> file, const AlphaMask& alpha) {
  const uint32_t width = static_cast<uint32_t>(alpha.width);
  const uint32_t height = static_cast<uint32_t>(alpha.height);
  OwnedBlock plane = OwnedBlock::Allocate(uint64_t{width} * height);
  // The plane goes back still locked, so the caller reads data() without locking it again.
  if (!plane || plane.Lock() == nullptr) return {};
  for (uint32_t y = 0; y < height; ++y) {
    // AlphaAt counts rows as the file stores them, so a top-down file is read from its end: with
    // height 3, y 0 takes row 2.
    const uint32_t row = alpha.topDown ? height - 1 - y : y;
    uint8_t* out = plane.data() + size_t{y} * width;
    for (uint32_t x = 0; x < width; ++x) out[x] = AlphaAt(file, alpha, x, row);
  }
  return plane;
}

// The loaded 24-bit image's pixels laid over white, each by its alpha in `plane`.
void LayOverWhite(uint8_t* image, const uint8_t* plane, uint32_t width, uint32_t height) {
  // Rows of a 24-bit BMP are padded to a multiple of four bytes (3 pixels take 12, not 9), while
  // the plane's rows are packed.
  const size_t stride = static_cast<size_t>(bmp::Stride24(width));
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* pixel = image + bmp::kHeadersSize + size_t{y} * stride;
    const uint8_t* alpha = plane + size_t{y} * width;
    for (uint32_t x = 0; x < width; ++x, pixel += 3) {
      for (int c = 0; c < 3; ++c) pixel[c] = OverWhite(pixel[c], alpha[x]);
    }
  }
}

}  // namespace

Result<OwnedBlock> BitmapOverWhite(OwnedBlock file, const std::string& subject) {
  if (!file) return file;
  if (file.Lock() == nullptr) return FailureOf(Status::MemoryError);
  const std::span<const uint8_t> bytes(file.data(), file.size());
  const std::optional<AlphaMask> alpha = FindAlphaMask(bytes);
  if (!alpha || AllOpaque(bytes, *alpha)) {
    file.Unlock();
    return file;
  }
  OwnedBlock plane = AlphaPlane(bytes, *alpha);
  if (!plane) return FailureOf(Status::MemoryError);
  file.Unlock();

  BlockResult loaded = DecodeRgb24Image(std::move(file));
  if (!loaded) {
    if (loaded.status() == Status::FormatError) {
      return Failure{Status::FormatError, subject + " is not a supported or intact bitmap"};
    }
    return FailureOf(loaded.status());
  }
  OwnedBlock image = loaded.Take();
  if (image.Lock() == nullptr) return FailureOf(Status::MemoryError);
  // The loader's image has the alpha's size: both come from the header it checked.
  const uint32_t width = static_cast<uint32_t>(bmp::ReadI32(image.data() + bmp::kBiWidth));
  const uint32_t height = static_cast<uint32_t>(bmp::ReadI32(image.data() + bmp::kBiHeight));
  // The plane was allocated from the alpha's size, so blending an image larger than that would
  // read past the plane's end.
  if (width != static_cast<uint32_t>(alpha->width) ||
      height != static_cast<uint32_t>(alpha->height)) {
    return Failure{Status::FormatError, subject + " is not a supported or intact bitmap"};
  }
  LayOverWhite(image.data(), plane.data(), width, height);
  image.Unlock();
  return image;
}

}  // namespace dedovezir::host
