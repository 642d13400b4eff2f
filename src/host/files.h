// Files for the front ends, through the platform layer: a source read whole, and an output
// written by the library's atomic replace.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/failure.h"
#include "host/source_formats.h"
#include "platform/path_char.h"

namespace dedovezir::host {

// The file at `path` (UTF-16, as the exports take paths), read whole and opened as a source.
// SourceError when it cannot be read; `rules.name` names it in messages. A file that is no
// regular file (a FIFO, a device) is read as a stream: through one open, to its end, up to
// what the pixel limit allows, and refused early when its first bytes show no format's
// signature.
Result<Source> ReadSource(const PathChar* path, const SourceRules& rules);

// The process's standard input, read as a stream is.
Result<Source> ReadStandardInput(const SourceRules& rules);

// The most bytes a stream source is read up to: a 32-bit bitmap of `maxPixels` pixels, with
// room for a PNG that stores its rows uncompressed, at most what a block holds.
uint64_t StreamBound(int64_t maxPixels);

// Writes `bytes` to a temporary file beside `path` and renames it over `path`; on failure
// (CreateError) an earlier file at `path` is left as it was. `name` names it in messages.
std::optional<Failure> WriteOutput(const PathChar* path, std::span<const uint8_t> bytes,
                                   const std::string& name);

}  // namespace dedovezir::host
