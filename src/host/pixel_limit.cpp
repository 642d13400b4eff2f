/*
 * Weighs a picture's pixel count against the limit and words the refusal.
 */
#include "host/pixel_limit.h"

#include <string>

namespace dedovezir::host {

std::optional<Failure> CheckPixelLimit(uint32_t width, uint32_t height, const SourceRules& rules) {
  // Below 2^64: two 32-bit factors.
  const uint64_t pixels = uint64_t{width} * height;
  // A negative limit passes nothing, not even 0 pixels; it is tested before the cast, which would
  // turn -1 into the largest limit.
  if (rules.maxPixels >= 0 && pixels <= static_cast<uint64_t>(rules.maxPixels)) {
    return std::nullopt;
  }
  return Failure{Status::FormatError,
                 SourceSubject(rules.name) + " is " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels, more than the limit of " +
                     std::to_string(rules.maxPixels) +
                     (rules.limitHint.empty() ? "" : "; " + rules.limitHint)};
}

}  // namespace dedovezir::host
