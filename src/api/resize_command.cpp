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

  const int32_t sourceWidth = bmp::ReadI32(image.data() + bmp::kBiWidth);
  const int32_t sourceHeight = bmp::ReadI32(image.data() + bmp::kBiHeight);
  platform::OwnedBlock resized = ResampleRgb24(
      sourceWidth, sourceHeight, param.width, param.height, image.data() + bmp::kHeadersSize,
      static_cast<size_t>(bmp::Stride24(static_cast<uint32_t>(sourceWidth))), bmp::kHeadersSize);
  if (!resized) return LOGOIMG_ERR_MEMORY;
  if (resized.Lock() == nullptr) return LOGOIMG_ERR_MEMORY;

  bmp::WriteBuilt24Header(resized.data(), image.data(), param.width, param.height);
  lastStatus = WriteWholeFile(destination, bmp::ReadU32(resized.data() + bmp::kBfSize),
                              resized.data());
  return lastStatus;
}

}  // namespace dedovezir
