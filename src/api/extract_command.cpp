#include "api/commands.h"
#include "bitmap/bitmap_format.h"
#include "bitmap/loader.h"
#include "bitmap/whole_file.h"
#include "extract/keyed_bitmap.h"
#include "tone/resampler.h"

namespace dedovezir {

// Load, resample (always), key the pixels, write. The three blocks are held to the end and
// released by their owners on every path, the output first.
Status RunExtractCommand(const PathChar* source, const LogoImgParam& param,
                         const PathChar* destination) {
  BlockResult loaded = LoadRgb24Image(source);
  if (!loaded) return loaded.status();
  platform::OwnedBlock image = loaded.Take();
  if (image.Lock() == nullptr) return Status::MemoryError;

  BlockResult resampledResult = ResampleImage(image.data(), param.width, param.height);
  if (!resampledResult) return resampledResult.status();
  platform::OwnedBlock resampled = resampledResult.Take();
  if (resampled.Lock() == nullptr) return Status::MemoryError;
  bmp::WriteBuilt24Header(resampled.data(), image.data(), param.width, param.height);

  const KeyedForm form{param.width, param.height,
                       param.pixelFormat == LOGOIMG_PIXEL_FORMAT_1BIT, param.colorCount,
                       param.colors};
  BlockResult built = BuildKeyedBitmap(form, resampled.data());
  if (!built) return built.status();
  platform::OwnedBlock output = built.Take();
  if (output.Lock() == nullptr) return Status::MemoryError;

  return WriteBitmapBlock(destination, output.data());
}

}  // namespace dedovezir
