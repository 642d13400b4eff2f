// The four commands, run after the export has validated its arguments.
#pragma once

#include "api/logo_api.h"
#include "platform/path_char.h"
#include "platform/status.h"

namespace dedovezir {

Status RunLogoCommand(const PathChar* source, const LogoImgParam& param,
                      const PathChar* destination);
Status RunResizeCommand(const PathChar* source, const LogoImgParam& param,
                        const PathChar* destination);
Status RunBrightnessCommand(const PathChar* source, const LogoImgParam& param,
                            const PathChar* destination);
Status RunExtractCommand(const PathChar* source, const LogoImgParam& param,
                         const PathChar* destination);

}  // namespace dedovezir
