/*
 * Recognises a picture by its first bytes and takes it through the matching row of kFormats.
 * OpenSource probes the header, checks the size against the pixel limit and only then converts, so
 * a file that claims too large a canvas is refused before that work. The overload for a span
 * copies the bytes into a block and follows the same path.
 */
#include "host/source_formats.h"

#include <cstring>
#include <utility>
#include <vector>

#include "bitmap/loader.h"
#include "host/bitmap_source.h"
#include "host/pixel_limit.h"
#include "host/png_source.h"
#include "host/status_words.h"
#include "platform/word_list.h"

namespace dedovezir::host {
namespace {

bool IsBitmap(std::span<const uint8_t> file) {
  return file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
}

std::string NotIntactBitmap(const std::string& subject) {
  return subject + " is not a supported or intact bitmap";
}

// Only a FormatError is worded with the source's name; other failures keep the general words of
// their status.
Result<PictureSize> ProbeBitmap(std::span<const uint8_t> file, const std::string& subject) {
  const SourceHeader header = ProbeSourceBytes(file);
  if (header.status == Status::FormatError) {
    return Failure{Status::FormatError, NotIntactBitmap(subject)};
  }
  if (header.status != Status::Success) return FailureOf(header.status);
  return PictureSize{header.width, header.height};
}

// The bitmap row must stay first, because kBitmapFormat refers to row 0 as the fallback. FormatOf
// takes the first row that matches, and the list of names in messages follows this order.
constexpr SourceFormat kFormats[] = {
    {"BMP",
     "Windows bitmap: 1, 4, 8, 16, 24 or 32 bits, uncompressed, run-length or with colour "
     "masks; transparent pixels (of an alpha mask) become white",
     IsBitmap, ProbeBitmap, BitmapOverWhite},
#if defined(DEDOVEZIR_HAVE_SPNG)
    {"PNG", "PNG: any colour type and depth; transparent pixels become white", IsPng, ProbePng,
     PngAsBitmap},
#endif
};
const SourceFormat& kBitmapFormat = kFormats[0];

const SourceFormat* FormatOf(std::span<const uint8_t> file) {
  for (const SourceFormat& format : kFormats) {
    if (format.matches(file)) return &format;
  }
  return nullptr;
}

}  // namespace

std::span<const SourceFormat> SourceFormats() { return kFormats; }

std::string SourceSubject(const std::string& name) {
  return name.empty() ? "the source" : "the source '" + name + "'";
}

std::string SourceFormatNames() {
  std::vector<const char*> names;
  for (const SourceFormat& format : kFormats) names.push_back(format.name);
  return platform::JoinedWords(names);
}

Result<Source> OpenSource(platform::OwnedBlock file, const SourceRules& rules) {
  Source source;
  source.subject = SourceSubject(rules.name);
  // An empty block is not locked; it goes on as an empty span, which matches no signature and is
  // left to the bitmap probe to judge.
  if (file && file.Lock() == nullptr) return FailureOf(Status::MemoryError);
  const std::span<const uint8_t> bytes(file.data(), file ? file.size() : 0);
  const SourceFormat* recognised = FormatOf(bytes);
  source.format = recognised != nullptr ? recognised : &kBitmapFormat;
  Result<PictureSize> size = source.format->probe(bytes, source.subject);
  // Unlocked before the result is looked at, so that the failure path and the conversion, which
  // expects an unlocked block, both find it so. The span over its bytes must not be read after
  // this.
  file.Unlock();
  if (!size) {
    // Bytes without a known signature were probed as a bitmap only for want of a better row, so
    // the message names all formats instead of calling the file a bad bitmap.
    if (recognised == nullptr && size.status() == Status::FormatError) {
      return Failure{Status::FormatError,
                     source.subject + " is not a " + SourceFormatNames() + " file"};
    }
    return size.failure();
  }
  source.size = *size;
  if (std::optional<Failure> tooLarge = CheckPixelLimit(
          static_cast<uint32_t>(size->width), static_cast<uint32_t>(size->height), rules)) {
    return std::move(*tooLarge);
  }
  Result<platform::OwnedBlock> bitmap = source.format->toBitmap(std::move(file), source.subject);
  if (!bitmap) return bitmap.failure();
  source.bitmap = std::move(*bitmap);
  return source;
}

Result<Source> OpenSource(std::span<const uint8_t> file, const SourceRules& rules) {
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(file.size());
  if (!block || block.Lock() == nullptr) return FailureOf(Status::MemoryError);
  // An empty span may hold a null pointer, which memcpy must not be given even for a length of
  // zero.
  if (!file.empty()) std::memcpy(block.data(), file.data(), file.size());
  block.Unlock();
  return OpenSource(std::move(block), rules);
}

}  // namespace dedovezir::host
