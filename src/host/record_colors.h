// How many entries of a parameter record's colour array each command reads, for hosts whose
// callers hand over the array with its length: a shorter one would be read past its end.
#pragma once

#include <cstdint>

#include "api/logo_api.h"
#include "api/validation.h"

namespace dedovezir::host {

// The entries `command` reads from `param.colors` (0, 1 or 2): the logo conversion reads one
// colour with colorCount 1 and two with more; the extraction reads one key in its 1-bit form
// and, in its 8-bit form, a second one with colorCount 2 or more; a record the checks refuse
// (colorCount 0 or less, another pixelFormat) and the other commands read none.
int32_t ColorsRead(Command command, const LogoImgParam& param);

}  // namespace dedovezir::host
