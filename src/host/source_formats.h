// The pictures a host reads, one row per file format, each recognised by its content (the
// signature at its start), never by its name. Every row can weigh a file by its header
// alone (for the pixel guard) and turn it into the classic bitmap file the commands read.
// The exports themselves read bitmaps named ".bmp" only; this is the front ends' road.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/failure.h"
#include "platform/memory_block.h"

namespace dedovezir::host {

// Far beyond any printer logo (a 576-dot line a metre long is 2.3 megapixels) and close to
// what image libraries allow by default against the same kind of file: a run-length bitmap
// of a hundred bytes may claim a canvas of gigabytes.
constexpr int64_t kDefaultMaxPixels = 100'000'000;

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
};

struct SourceFormat {
  const char* name;     // "BMP", "PNG"
  const char* summary;  // one line for help texts
  // True when the file starts with the format's signature.
  bool (*matches)(std::span<const uint8_t> file);
  // The picture's size from the header alone, or the failure the whole read would give.
  // `subject` names the source in messages ("the source 'logo.png'").
  Result<PictureSize> (*probe)(std::span<const uint8_t> file, const std::string& subject);
  // The file as a classic bitmap file (unlocked): an opaque bitmap stays as it is, one with
  // transparent pixels and a PNG are laid over white.
  Result<platform::OwnedBlock> (*toBitmap)(platform::OwnedBlock file,
                                           const std::string& subject);
};

// Every format this build reads (PNG only where the build has its decoder).
std::span<const SourceFormat> SourceFormats();

// "BMP or PNG": the formats' names, for messages and help texts.
std::string SourceFormatNames();

// How a front end wants a source weighed and named.
struct SourceRules {
  std::string name;  // how messages name the source; empty: "the source"
  int64_t maxPixels = kDefaultMaxPixels;
  std::string limitHint;  // how the front end raises the limit, e.g. "--max-pixels N raises it"
};

// "the source 'NAME'", or "the source" without a name: how messages name a source.
std::string SourceSubject(const std::string& name);

// A source ready for the commands: its picture as a classic bitmap file.
struct Source {
  platform::OwnedBlock bitmap;  // unlocked
  PictureSize size;
  const SourceFormat* format = nullptr;
  std::string subject;  // "the source 'logo.png'", for messages
};

// The file's bytes as a source: recognised by content, weighed by its header against
// `rules.maxPixels` (FormatError above it, before anything is decoded), then converted. A
// file that matches no signature is read as a bitmap, as the bitmap loader reads a file by
// its header fields alone. `file` (unlocked) is consumed.
Result<Source> OpenSource(platform::OwnedBlock file, const SourceRules& rules);
Result<Source> OpenSource(std::span<const uint8_t> file, const SourceRules& rules);

}  // namespace dedovezir::host
