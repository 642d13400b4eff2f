#pragma once

#include "api/logo_api.h"

namespace dedovezir {
// One UTF-16 code unit of a path, as the exports receive it.
using PathChar = LogoImgPathChar;
}  // namespace dedovezir
