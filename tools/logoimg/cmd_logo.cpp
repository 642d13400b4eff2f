#include <cstdio>

#include "cli.h"

namespace logoimg {

// Not yet available.
int RunLogo(int, char**) {
  std::fprintf(stderr, "logoimg logo: not available in this build\n");
  return kUsageError;
}

}  // namespace logoimg
