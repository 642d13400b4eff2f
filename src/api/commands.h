// The four commands, run after the export has validated its arguments.
#pragma once

#include <cstdint>

#include "api/logo_api.h"
#include "platform/path_char.h"

namespace dedovezir {

int32_t RunLogoCommand(const PathChar* source, const LogoImgParam& param,
                       const PathChar* destination);
int32_t RunResizeCommand(const PathChar* source, const LogoImgParam& param,
                         const PathChar* destination);
int32_t RunBrightnessCommand(const PathChar* source, const LogoImgParam& param,
                             const PathChar* destination);
int32_t RunExtractCommand(const PathChar* source, const LogoImgParam& param,
                          const PathChar* destination);

}  // namespace dedovezir
