// A command and a parameter record, then any source, through the host jobs and against the
// exports (layout of the input and checks in host_jobs_fuzz.h).
#include "host_jobs_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dedovezir::fuzz::CheckHostJobsInput(data, size);
  return 0;
}
