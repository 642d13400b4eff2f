// A command, a parameter record and a road through the C interface's entry points, then any
// source (layout and checks in print_api_fuzz.h).
#include "print_api_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dedovezir::fuzz::CheckPrintApi(data, size);
  return 0;
}
