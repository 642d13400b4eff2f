#pragma once

#include <cstdint>

#include "api/logo_api.h"
#include "platform/path_char.h"

namespace dedovezir {

enum class Command { Logo, Resize, Brightness, Extract };

// The argument checks of each export, in their fixed order; LOGOIMG_SUCCESS when all pass,
// otherwise the code of the first that fails.
int32_t ValidateArguments(Command command, const PathChar* source, const LogoImgParam* param,
                          const PathChar* destination);

}  // namespace dedovezir
