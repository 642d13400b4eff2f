#include "api/commands.h"
#include "bitmap/bitmap_format.h"
#include "bitmap/loader.h"
#include "halftone/error_diffusion.h"
#include "halftone/grey_levels.h"
#include "halftone/logo_bitmap.h"
#include "halftone/ordered_dither.h"
#include "tone/resampler.h"
#include "tone/tone_tables.h"

namespace dedovezir {

Status MakeLogo(BlockResult loaded, const LogoImgParam& param, CommandOutput& output) {
  const int32_t width = param.width;
  const int32_t height = param.height;

  platform::OwnedBlock image;
  Status status = loaded.TakeLocked(image);
  if (status != Status::Success) return status;

  // A source of the requested size is used as loaded; any other is resampled.
  const int32_t sourceWidth = bmp::ReadI32(image.data() + bmp::kBiWidth);
  const int32_t sourceHeight = bmp::ReadI32(image.data() + bmp::kBiHeight);
  // A smaller one in its own block.
  if ((sourceWidth != width || sourceHeight != height) &&
      !ResampleImageInPlace(image.data(), width, height)) {
    BlockResult resampled = ResampleImage(image.data(), width, height);
    image.Reset();
    status = resampled.TakeLocked(image);
    if (status != Status::Success) return status;
  }

  const uint64_t stride = bmp::Stride24(static_cast<uint32_t>(width));
  const uint64_t pixelBytes = stride * static_cast<uint32_t>(height);
  // The loader and the resampler hand on blocks whose rows all lie inside them.
  if (bmp::kHeadersSize + pixelBytes > image.size()) return Status::FormatError;
  uint8_t* pixels = image.data() + bmp::kHeadersSize;
  const size_t rowStride = static_cast<size_t>(stride);

  // Both tone corrections as one table per channel. The dither and the diffusion read the
  // image through the tables; the grey levels take the corrected image.
  ToneTables tones;
  BuildToneTables(param.brightness, pixels, width, height, rowStride, tones);

  // Every method writes the LevelImage over the start of the image's own pixel area, each
  // level byte after its pixel has been read.
  switch (param.halftone) {
    case LOGOIMG_HALFTONE_ORDERED_DITHER:
      OrderedDither(pixels, pixels, height, width, rowStride, tones.channel);
      break;
    case LOGOIMG_HALFTONE_ERROR_DIFFUSION:
      if (!ErrorDiffusion(pixels, pixels, height, width, rowStride, tones.channel)) {
        return Status::MemoryError;
      }
      break;
    default:
      ApplyToneTables(tones, width, height, rowStride, pixels);
      QuantizeGrey(width, height, pixels);
      break;
  }

  BlockResult built = BuildLogoBitmap(width, height, static_cast<int64_t>(param.colorCount) + 1,
                                      param.colors, pixels);
  image.Reset();
  status = built.TakeLocked(output.block);
  if (status != Status::Success) return status;
  output.length = bmp::ReadU32(output.block.data() + bmp::kBfSize);
  return Status::Success;
}

}  // namespace dedovezir
