#include "api/resampled_source.h"

#include <utility>

#include "bitmap/bitmap_format.h"
#include "tone/resampler.h"

namespace dedovezir {

Status LoadResampled(BlockResult loaded, int32_t width, int32_t height,
                     platform::OwnedBlock& image, platform::OwnedBlock& resized) {
  const Status taken = loaded.TakeLocked(image);
  if (taken != Status::Success) return taken;
  // Also to the image's own size. A target no larger than the image is resampled in the
  // image's own block: no second block, no fresh pages to fill.
  if (ResampleImageInPlace(image.data(), width, height)) {
    resized = std::move(image);
    bmp::WriteBuilt24Header(resized.data(), resized.data(), width, height);
    return Status::Success;
  }
  const Status resampled = ResampleImage(image.data(), width, height).TakeLocked(resized);
  if (resampled != Status::Success) return resampled;
  bmp::WriteBuilt24Header(resized.data(), image.data(), width, height);
  return Status::Success;
}

}  // namespace dedovezir
