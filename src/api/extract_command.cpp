#include "api/commands.h"
#include "api/module_state.h"
#include "bitmap/bitmap_format.h"
#include "bitmap/loader.h"
#include "bitmap/whole_file.h"
#include "extract/keyed_bitmap.h"
#include "tone/resampler.h"

namespace dedovezir {

// Load, resample (always), key the pixels, write. The three blocks are held to the end and
// released by their owners on every path, the output first.
int32_t RunExtractCommand(const PathChar* source, const LogoImgParam& param,
                          const PathChar* destination) {
  platform::OwnedBlock image = LoadRgb24Image(source);
  if (!image) return lastStatus;
  if (image.Lock() == nullptr) return LOGOIMG_ERR_MEMORY;

  platform::OwnedBlock resampled = ResampleImage(image.data(), param.width, param.height);
  if (!resampled) return LOGOIMG_ERR_MEMORY;
  if (resampled.Lock() == nullptr) return LOGOIMG_ERR_MEMORY;
  bmp::WriteBuilt24Header(resampled.data(), image.data(), param.width, param.height);

  platform::OwnedBlock output = BuildKeyedBitmap(param, resampled.data());
  if (!output) return lastStatus;
  if (output.Lock() == nullptr) return LOGOIMG_ERR_MEMORY;

  lastStatus = WriteBitmapBlock(destination, output.data());
  return lastStatus;
}

}  // namespace dedovezir
