// The size check of a host's own picture by itself, for hosts whose pixels cost something to
// gather (an array view of a few bytes may stand for gigabytes of pixels).
#pragma once

#include <cstdint>
#include <optional>

#include "host/failure.h"

namespace dedovezir::host {

// The failure BitmapFromPixels gives a picture of `width` x `height` pixels for its size
// alone (empty, or too large for a bitmap), or none when that size makes a bitmap.
std::optional<Failure> CheckPixelsSize(uint32_t width, uint32_t height);

}  // namespace dedovezir::host
