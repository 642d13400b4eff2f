#include "api/validation.h"

namespace dedovezir {
namespace {

bool MissingOrEmpty(const PathChar* path) { return path == nullptr || path[0] == 0; }

struct Reads {
  bool size, colors, halftone, brightness, pixelFormat;
};

Reads FieldsReadBy(Command command) {
  switch (command) {
    case Command::Logo: return {true, true, true, true, false};
    case Command::Resize: return {true, false, false, false, false};
    case Command::Brightness: return {false, false, false, true, false};
    case Command::Extract: return {true, true, false, false, true};
  }
  return {};
}

}  // namespace

int32_t ValidateArguments(Command command, const PathChar* source, const LogoImgParam* param,
                          const PathChar* destination) {
  if (MissingOrEmpty(source)) return LOGOIMG_ERR_SOURCE;
  if (param == nullptr) return LOGOIMG_ERR_PARAM;
  const Reads reads = FieldsReadBy(command);
  if (reads.size && (param->width <= 0 || param->height <= 0)) return LOGOIMG_ERR_PARAM;
  if (reads.colors && (param->colorCount <= 0 || param->colors == nullptr)) {
    return LOGOIMG_ERR_PARAM;
  }
  if (reads.halftone && param->halftone != LOGOIMG_HALFTONE_GREY &&
      param->halftone != LOGOIMG_HALFTONE_ORDERED_DITHER &&
      param->halftone != LOGOIMG_HALFTONE_ERROR_DIFFUSION) {
    return LOGOIMG_ERR_PARAM;
  }
  if (reads.brightness && (param->brightness < 1 || param->brightness > 5)) {
    return LOGOIMG_ERR_PARAM;
  }
  if (reads.pixelFormat && param->pixelFormat != LOGOIMG_PIXEL_FORMAT_1BIT &&
      param->pixelFormat != LOGOIMG_PIXEL_FORMAT_8BIT) {
    return LOGOIMG_ERR_PARAM;
  }
  if (MissingOrEmpty(destination)) return LOGOIMG_ERR_DEST;
  return LOGOIMG_SUCCESS;
}

}  // namespace dedovezir
