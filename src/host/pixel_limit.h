// The pixel guard by itself, for a host's own picture whose size is known before its pixels
// are gathered (an array view of a few bytes may stand for gigabytes of pixels): the same
// limit, status and words as OpenSource gives a file of that size.
#pragma once

#include <cstdint>
#include <optional>

#include "host/failure.h"
#include "host/source_formats.h"

namespace dedovezir::host {

// FormatError when a picture of `width` x `height` has more than `rules.maxPixels` pixels,
// named as `rules.name` and with `rules.limitHint`; none otherwise. Sides of up to 32 bits:
// a host's picture may claim more than any file.
std::optional<Failure> CheckPixelLimit(uint32_t width, uint32_t height, const SourceRules& rules);

}  // namespace dedovezir::host
