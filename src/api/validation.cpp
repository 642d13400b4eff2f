/*
 * Checks an export's arguments before any work starts and returns the first failure found. A
 * per-command table selects the record fields to test, so unread fields may hold anything.
 */
#include "api/validation.h"

namespace dedovezir {
namespace {

bool MissingOrEmpty(const PathChar* path) { return path == nullptr || path[0] == 0; }

struct Reads {
  bool size, colors, halftone, brightness, pixelFormat;
};

// Must stay in step with what the making steps read: a field marked false reaches them unchecked.
Reads FieldsReadBy(Command command) {
  switch (command) {
    case Command::Logo: return {true, true, true, true, false};
    case Command::Resize: return {true, false, false, false, false};
    case Command::Brightness: return {false, false, false, true, false};
    case Command::Extract: return {true, true, false, false, true};
  }
  // All flags false: only the paths and the record's presence are then checked.
  return {};
}

}  // namespace

Status ValidateArguments(Command command, const PathChar* source, const LogoImgParam* param,
                         const PathChar* destination) {
  if (MissingOrEmpty(source)) return Status::SourceError;
  if (param == nullptr) return Status::ParamError;
  const Reads reads = FieldsReadBy(command);
  if (reads.size && (param->width <= 0 || param->height <= 0)) return Status::ParamError;
  if (reads.colors && (param->colorCount <= 0 || param->colors == nullptr)) {
    return Status::ParamError;
  }
  if (reads.halftone && param->halftone != LOGOIMG_HALFTONE_GREY &&
      param->halftone != LOGOIMG_HALFTONE_ORDERED_DITHER &&
      param->halftone != LOGOIMG_HALFTONE_ERROR_DIFFUSION) {
    return Status::ParamError;
  }
  if (reads.brightness && (param->brightness < 1 || param->brightness > 5)) {
    return Status::ParamError;
  }
  if (reads.pixelFormat && param->pixelFormat != LOGOIMG_PIXEL_FORMAT_1BIT &&
      param->pixelFormat != LOGOIMG_PIXEL_FORMAT_8BIT) {
    return Status::ParamError;
  }
  // Tested last, so brightness 0 with an empty destination gives ParamError for a brightness
  // command, not DestError.
  if (MissingOrEmpty(destination)) return Status::DestError;
  return Status::Success;
}

}  // namespace dedovezir
