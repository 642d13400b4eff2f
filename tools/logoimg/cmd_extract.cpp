#include <cstdio>

#include "cli.h"

namespace logoimg {

// Not yet available.
int RunExtract(int, char**) {
  std::fprintf(stderr, "logoimg extract: not available in this build\n");
  return kUsageError;
}

}  // namespace logoimg
