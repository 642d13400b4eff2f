#include <utility>

#include "api/commands.h"
#include "api/resampled_source.h"
#include "bitmap/bitmap_format.h"
#include "bitmap/loader.h"
#include "extract/keyed_bitmap.h"

namespace dedovezir {

// Load, resample (always), key the pixels. The source blocks are held until the output is
// made and released by their owners on every path.
Status MakeExtraction(BlockResult loaded, const LogoImgParam& param, CommandOutput& output) {
  platform::OwnedBlock image;
  platform::OwnedBlock resampled;
  Status status = LoadResampled(std::move(loaded), param.width, param.height,
                                image, resampled);
  if (status != Status::Success) return status;

  const KeyedForm form{param.width, param.height,
                       param.pixelFormat == LOGOIMG_PIXEL_FORMAT_1BIT, param.colorCount,
                       param.colors};
  status = BuildKeyedBitmap(form, resampled.data()).TakeLocked(output.block);
  if (status != Status::Success) return status;
  output.length = bmp::ReadU32(output.block.data() + bmp::kBfSize);
  return Status::Success;
}

}  // namespace dedovezir
