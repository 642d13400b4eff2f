// A format, a key, colours and a logo record, then any source, through the printer streams
// (layout of the input and checks in printer_fuzz.h).
#include "printer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dedovezir::fuzz::CheckPrinterInput(data, size);
  return 0;
}
