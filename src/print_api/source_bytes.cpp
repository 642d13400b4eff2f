/*
 * Opens the caller's bytes as a host source through a span, with no copy made here, after refusing
 * a null pointer and a length that would wrap the address space.
 */
#include <cstdint>
#include <span>

#include "calls.h"

namespace dedovezir::print_api {

host::Result<host::Source> OpenBytes(const uint8_t* source, size_t size, uint32_t maxPixels) {
  if (source == nullptr) {
    return host::Failure{Status::SourceError, "no source bytes (a null pointer)"};
  }
  if (size > SIZE_MAX - reinterpret_cast<uintptr_t>(source)) {
    return host::Failure{Status::ParamError,
                         "the source's length " + std::to_string(size) +
                             " runs past the end of memory"};
  }
  host::SourceRules rules;
  // Zero keeps the limit SourceRules starts with.
  if (maxPixels != 0) rules.maxPixels = maxPixels;
  rules.limitHint = "maxPixels raises the limit";
  return host::OpenSource(std::span<const uint8_t>(source, size), rules);
}

}  // namespace dedovezir::print_api
