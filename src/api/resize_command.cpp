#include "api/commands.h"
#include "api/module_state.h"
#include "bitmap/bitmap_format.h"
#include "bitmap/loader.h"
#include "bitmap/whole_file.h"
#include "tone/resampler.h"

namespace dedovezir {

int32_t RunResizeCommand(const PathChar* source, const LogoImgParam& param,
                         const PathChar* destination) {
  platform::OwnedBlock image = LoadRgb24Image(source);
  if (!image) return lastStatus;
  if (image.Lock() == nullptr) return LOGOIMG_ERR_MEMORY;

  // Always resampled, also to the image's own size.
  platform::OwnedBlock resized = ResampleImage(image.data(), param.width, param.height);
  if (!resized) return LOGOIMG_ERR_MEMORY;
  if (resized.Lock() == nullptr) return LOGOIMG_ERR_MEMORY;

  bmp::WriteBuilt24Header(resized.data(), image.data(), param.width, param.height);
  lastStatus = WriteBitmapBlock(destination, resized.data());
  return lastStatus;
}

}  // namespace dedovezir
