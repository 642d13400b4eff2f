#pragma once

#include "api/logo_api.h"
#include "platform/path_char.h"
#include "platform/status.h"

namespace dedovezir {

enum class Command { Logo, Resize, Brightness, Extract };

// The argument checks of each export, in their fixed order: Success when all pass, otherwise
// the status of the first that fails (SourceError, ParamError or DestError).
Status ValidateArguments(Command command, const PathChar* source, const LogoImgParam* param,
                         const PathChar* destination);

}  // namespace dedovezir
