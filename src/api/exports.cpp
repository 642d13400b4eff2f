// The four exports: validate, then run the command.
#include <new>

#include "api/commands.h"
#include "api/logo_api.h"
#include "api/status_code.h"
#include "api/validation.h"

namespace {

using dedovezir::Command;
using dedovezir::Status;
using dedovezir::StatusCode;

// Shared body of the four exports. The order matters: `param` is dereferenced only after
// ValidateArguments has ruled out null, and a failed check returns before any file is opened.
int32_t Run(Command command, const LogoImgPathChar* source, const LogoImgParam* param,
            const LogoImgPathChar* destination) {
  const Status checked = dedovezir::ValidateArguments(command, source, param, destination);
  if (checked != Status::Success) return StatusCode(checked);
  // Every image block is an OwnedBlock and fails without throwing, but the paths' UTF-8
  // forms are strings: no exception may cross the C interface.
  try {
    return StatusCode(dedovezir::RunCommand(command, source, *param, destination));
  } catch (const std::bad_alloc&) {
    // The same value as Status::MemoryError (32), so a failed string allocation and a failed image
    // block look alike to the caller.
    return LOGOIMG_ERR_MEMORY;
  }
}

}  // namespace

extern "C" {

// The command passed on decides which fields are checked: brightness 6 gives 18 here, while
// QORLogoImgReSize accepts the same record because it does not read that field.
LOGOIMG_EXPORT int32_t LOGOIMG_CALL QORLogoImgProc(const LogoImgPathChar* source,
                                                   const LogoImgParam* param,
                                                   const LogoImgPathChar* destination) {
  return Run(Command::Logo, source, param, destination);
}

LOGOIMG_EXPORT int32_t LOGOIMG_CALL QORLogoImgReSize(const LogoImgPathChar* source,
                                                     const LogoImgParam* param,
                                                     const LogoImgPathChar* destination) {
  return Run(Command::Resize, source, param, destination);
}

LOGOIMG_EXPORT int32_t LOGOIMG_CALL QORLogoImgBrightness(const LogoImgPathChar* source,
                                                         const LogoImgParam* param,
                                                         const LogoImgPathChar* destination) {
  return Run(Command::Brightness, source, param, destination);
}

// The colour fields are checked for both pixel formats, so colorCount 0 gives 18 even for 1-bit
// output.
LOGOIMG_EXPORT int32_t LOGOIMG_CALL QORLogoImgExtractPix(const LogoImgPathChar* source,
                                                         const LogoImgParam* param,
                                                         const LogoImgPathChar* destination) {
  return Run(Command::Extract, source, param, destination);
}

}  // extern "C"
