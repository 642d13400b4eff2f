// What logoimg reads of a source before it calls the library: the picture's size (the logo's
// default output size), and the guard against pictures far larger than any logo, such as a
// run-length file of a hundred bytes that claims a canvas of gigabytes.
#pragma once

#include <cstdint>
#include <string>

#include "cli.h"

namespace logoimg {

// Far beyond any printer logo (a 576-dot line a metre long is 2.3 megapixels) and close to
// what image libraries allow by default against the same kind of file. --max-pixels raises it.
constexpr int64_t kDefaultMaxPixels = 100'000'000;

// The option that sets the limit.
constexpr const char* kMaxPixelsOption = "max-pixels";

struct SourceSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Reads the source's header, a bitmap's through the library's own loader checks and a PNG's
// through its decoder, and holds its pixel count against --max-pixels (or the default).
// Returns 0 with `size` filled in. Otherwise it has printed one line and returns the exit
// code: 2 for a bad --max-pixels; for a source that cannot be read or is no bitmap, exactly
// the status and message the command itself gives that source; 52 (LOGOIMG_ERR_FORMAT) for
// a picture above the limit, naming the limit and the option. Nothing is written.
int CheckSource(const char* command, const Options& options, const std::string& source,
                const std::string& destination, SourceSize& size);

}  // namespace logoimg
