// Any record and any source through the resize export (layout of the input in export_input.h).
#include "export_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return dedovezir::fuzz::Run(dedovezir::fuzz::Export::Resize, data, size);
}
