#include "bitmap/decoders.h"

namespace dedovezir {
// Not yet built: every palette source is refused.
int32_t DecodePalette1(const DecoderSource&, const DecoderTarget&) { return 0; }
int32_t DecodePalette4(const DecoderSource&, const DecoderTarget&) { return 0; }
int32_t DecodePalette8(const DecoderSource&, const DecoderTarget&) { return 0; }
}  // namespace dedovezir
