#include "api/commands.h"
#include "api/resampled_source.h"
#include "bitmap/whole_file.h"
#include "extract/keyed_bitmap.h"

namespace dedovezir {

// Load, resample (always), key the pixels, write. The three blocks are held to the end and
// released by their owners on every path, the output first.
Status RunExtractCommand(const PathChar* source, const LogoImgParam& param,
                         const PathChar* destination) {
  platform::OwnedBlock image;
  platform::OwnedBlock resampled;
  Status status = LoadResampled(source, param.width, param.height, image, resampled);
  if (status != Status::Success) return status;

  const KeyedForm form{param.width, param.height,
                       param.pixelFormat == LOGOIMG_PIXEL_FORMAT_1BIT, param.colorCount,
                       param.colors};
  platform::OwnedBlock output;
  status = BuildKeyedBitmap(form, resampled.data()).TakeLocked(output);
  if (status != Status::Success) return status;

  return WriteBitmapBlock(destination, output.data());
}

}  // namespace dedovezir
