// The BMP row's conversion of the source formats: a bitmap stays as it is, byte for byte,
// unless its header gives an alpha mask (bitmap/alpha_mask.h) and some pixel is not fully
// opaque. Such a file becomes the classic 24-bit bitmap of its colours, decoded by the loader,
// each laid over white by its alpha with the rounding of a PNG's pixels (OverWhite). The
// exports themselves keep reading every bitmap as opaque.
#pragma once

#include <string>

#include "host/failure.h"
#include "platform/memory_block.h"

namespace dedovezir::host {

// `file` (unlocked) is consumed; `subject` names the source in messages.
Result<platform::OwnedBlock> BitmapOverWhite(platform::OwnedBlock file,
                                             const std::string& subject);

}  // namespace dedovezir::host
