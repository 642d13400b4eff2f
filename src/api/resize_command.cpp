/*
 * Makes the resize output by resampling the loaded image straight into the output block.
 */
#include <utility>

#include "api/commands.h"
#include "api/resampled_source.h"
#include "bitmap/bitmap_format.h"
#include "bitmap/loader.h"

namespace dedovezir {

Status MakeResized(BlockResult loaded, const LogoImgParam& param, CommandOutput& output) {
  platform::OwnedBlock image;
  const Status status =
      LoadResampled(std::move(loaded), param.width, param.height, image,
                    output.block);
  if (status != Status::Success) return status;
  // The length comes from the header LoadResampled has just written, so this read must follow its
  // success.
  output.length = bmp::ReadU32(output.block.data() + bmp::kBfSize);
  return Status::Success;
}

}  // namespace dedovezir
