#include "bitmap/decoders.h"

namespace dedovezir {
// Not yet built.
int32_t DecodeRle4(const DecoderSource&, const DecoderTarget&) { return 0; }
int32_t DecodeRle8(const DecoderSource&, const DecoderTarget&) { return 0; }
}  // namespace dedovezir
