// The loader: any supported source bitmap as a bottom-up 24-bit image with rows at byte 54.
#pragma once

#include <cstdint>
#include <span>

#include "platform/block_result.h"
#include "platform/path_char.h"
#include "platform/status.h"

namespace dedovezir {

// True when the last path component ends in ".bmp" (ASCII letters in any case).
bool HasBitmapExtension(const PathChar* path);

// An unlocked Rgb24Image owned by the caller, or why not (SourceError, MemoryError or
// FormatError).
BlockResult LoadRgb24Image(const PathChar* path);

// The same for a source file's bytes already in memory: `file` holds them, unlocked, and is
// consumed. SourceError does not arise.
BlockResult DecodeRgb24Image(platform::OwnedBlock file);

// What the load finds of a source before it decodes anything: the extension, whether the file
// can be read, and the header refusals. The picture's width and height (a top-down one's
// height as positive) when all pass; otherwise the status the load gives that source
// (SourceError or FormatError). Only the header is read, so that a caller can weigh a source
// before loading it. A source that passes may still be refused by the load (a block that
// cannot be had, a missing colour table, a compression its decoder does not take).
struct SourceHeader {
  Status status;
  int32_t width;
  int32_t height;
};
SourceHeader ProbeSource(const PathChar* path);

// The same for a source file's bytes in memory (the header refusals alone).
SourceHeader ProbeSourceBytes(std::span<const uint8_t> file);

}  // namespace dedovezir
