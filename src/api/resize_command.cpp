#include "api/commands.h"
#include "bitmap/bitmap_format.h"
#include "bitmap/loader.h"
#include "bitmap/whole_file.h"
#include "tone/resampler.h"

namespace dedovezir {

Status RunResizeCommand(const PathChar* source, const LogoImgParam& param,
                        const PathChar* destination) {
  BlockResult loaded = LoadRgb24Image(source);
  if (!loaded) return loaded.status();
  platform::OwnedBlock image = loaded.Take();
  if (image.Lock() == nullptr) return Status::MemoryError;

  // Always resampled, also to the image's own size.
  BlockResult resampled = ResampleImage(image.data(), param.width, param.height);
  if (!resampled) return resampled.status();
  platform::OwnedBlock resized = resampled.Take();
  if (resized.Lock() == nullptr) return Status::MemoryError;

  bmp::WriteBuilt24Header(resized.data(), image.data(), param.width, param.height);
  return WriteBitmapBlock(destination, resized.data());
}

}  // namespace dedovezir
