/*
 * Works out from the command and the record's numbers alone how many colours are read, without
 * touching the array.
 */
#include "host/record_colors.h"

namespace dedovezir::host {

int32_t ColorsRead(Command command, const LogoImgParam& param) {
  if (param.colorCount <= 0) return 0;
  switch (command) {
    case Command::Logo:
      return param.colorCount == 1 ? 1 : 2;
    case Command::Extract:
      // The 1-bit form ignores any further colours: a colorCount of 5 still gives 1.
      if (param.pixelFormat == LOGOIMG_PIXEL_FORMAT_1BIT) return 1;
      if (param.pixelFormat == LOGOIMG_PIXEL_FORMAT_8BIT) return param.colorCount == 1 ? 1 : 2;
      return 0;
    case Command::Resize:
    case Command::Brightness:
      return 0;
  }
  return 0;
}

}  // namespace dedovezir::host
