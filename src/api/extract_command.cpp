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

  const int32_t sourceWidth = bmp::ReadI32(image.data() + bmp::kBiWidth);
  const int32_t sourceHeight = bmp::ReadI32(image.data() + bmp::kBiHeight);
  platform::OwnedBlock resampled = ResampleRgb24(
      sourceWidth, sourceHeight, param.width, param.height, image.data() + bmp::kHeadersSize,
      static_cast<size_t>(bmp::Stride24(static_cast<uint32_t>(sourceWidth))), bmp::kHeadersSize);
  if (!resampled) return LOGOIMG_ERR_MEMORY;
  if (resampled.Lock() == nullptr) return LOGOIMG_ERR_MEMORY;
  bmp::WriteBuilt24Header(resampled.data(), image.data(), param.width, param.height);

  platform::OwnedBlock output = BuildKeyedBitmap(param, resampled.data());
  if (!output) return lastStatus;
  if (output.Lock() == nullptr) return LOGOIMG_ERR_MEMORY;

  lastStatus = WriteWholeFile(destination, bmp::ReadU32(output.data() + bmp::kBfSize),
                              output.data());
  return lastStatus;
}

}  // namespace dedovezir
