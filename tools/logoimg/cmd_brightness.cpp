#include <cstdio>

#include "cli.h"

namespace logoimg {

// Not yet available.
int RunBrightness(int, char**) {
  std::fprintf(stderr, "logoimg brightness: not available in this build\n");
  return kUsageError;
}

}  // namespace logoimg
