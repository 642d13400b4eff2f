/*
 * Finds a source's size and refuses one with too many pixels before a command goes to work on it.
 * The limit option is checked first, then the size is read by the PNG or the bitmap route, then
 * the pixel count is compared; a failed step prints its line and returns its status.
 */
#include "source_check.h"

#include <cstdio>
#include <optional>

#include "bitmap/loader.h"
#include "number_options.h"
#include "png_source.h"

namespace logoimg {

int CheckSource(const char* command, const Options& options, const std::string& source,
                const std::string& destination, SourceSize& size) {
  std::optional<int64_t> limit;
  std::string error;
  if (!ReadNumberOption(options, kMaxPixelsOption, 1, INT64_MAX, limit, error)) {
    return UsageError(command, error);
  }
  // The library refuses a missing destination before it opens the source.
  if (!source.empty() && destination.empty()) {
    return ReportStatus(LOGOIMG_ERR_DEST, source, destination);
  }
  if (IsPngPath(source)) {
    if (const int status = ReadPngSize(source, size.width, size.height); status != 0) {
      return status;
    }
  } else {
    const dedovezir::SourceHeader header = dedovezir::ProbeSource(ToLibraryPath(source).c_str());
    if (header.status != dedovezir::Status::Success) {
      return ReportStatus(static_cast<int32_t>(header.status), source, destination);
    }
    size = {header.width, header.height};
  }
  // Widening first keeps the product from overflowing 32 bits. A picture exactly at the limit
  // passes: 10000 x 10000 is the default 100,000,000.
  const int64_t pixels = int64_t{size.width} * size.height;
  const int64_t allowed = limit.value_or(kDefaultMaxPixels);
  if (pixels > allowed) {
    std::fprintf(stderr,
                 "logoimg: the source '%s' is %d x %d pixels, more than the limit of %lld; "
                 "--max-pixels N raises it (LOGOIMG_ERR_FORMAT, %d)\n",
                 source.c_str(), size.width, size.height, static_cast<long long>(allowed),
                 LOGOIMG_ERR_FORMAT);
    return LOGOIMG_ERR_FORMAT;
  }
  return 0;
}

}  // namespace logoimg
