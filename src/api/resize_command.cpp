#include "api/commands.h"
#include "api/resampled_source.h"
#include "bitmap/whole_file.h"

namespace dedovezir {

Status RunResizeCommand(const PathChar* source, const LogoImgParam& param,
                        const PathChar* destination) {
  platform::OwnedBlock image;
  platform::OwnedBlock resized;
  const Status status = LoadResampled(source, param.width, param.height, image, resized);
  if (status != Status::Success) return status;
  return WriteBitmapBlock(destination, resized.data());
}

}  // namespace dedovezir
