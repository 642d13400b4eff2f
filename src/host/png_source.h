// The PNG row of the source formats, where the build has the PNG decoder.
#pragma once

#if defined(DEDOVEZIR_HAVE_SPNG)

#include <cstdint>
#include <span>
#include <string>

#include "host/source_formats.h"

namespace dedovezir::host {

bool IsPng(std::span<const uint8_t> file);
Result<PictureSize> ProbePng(std::span<const uint8_t> file, const std::string& subject);
Result<platform::OwnedBlock> PngAsBitmap(platform::OwnedBlock file, const std::string& subject);

}  // namespace dedovezir::host

#endif
