// Any bytes as a PNG source through the host layer (checks in png_source_fuzz.h).
#include "png_source_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dedovezir::fuzz::CheckPngSourceInput(data, size);
  return 0;
}
