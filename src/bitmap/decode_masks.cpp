#include "bitmap/decoders.h"

namespace dedovezir {
// Not yet built.
int32_t DecodeMasks16(const DecoderSource&, const DecoderTarget&) { return 0; }
int32_t DecodeMasks32(const DecoderSource&, const DecoderTarget&) { return 0; }
}  // namespace dedovezir
