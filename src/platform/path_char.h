// One UTF-16 code unit of a path, as the exports receive it (api/status_code.h checks that the
// public header's LogoImgPathChar is this type in the library's build).
#pragma once

namespace dedovezir {
using PathChar = char16_t;
}  // namespace dedovezir
