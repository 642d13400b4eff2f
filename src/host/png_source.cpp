#if defined(DEDOVEZIR_HAVE_SPNG)

#include "host/png_source.h"

#include <cstring>

#include "host/status_words.h"
#include "png/png_bitmap.h"

namespace dedovezir::host {
namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

Failure FailureOf(const png::PngBitmap& decoded, const std::string& subject) {
  switch (decoded.failure) {
    case png::Failure::kTooLarge:
      return {Status::MemoryError, subject + " (" + std::to_string(decoded.width) + " x " +
                                       std::to_string(decoded.height) +
                                       ") is too large for a bitmap"};
    case png::Failure::kRowsTooLong:
      return {Status::FormatError, subject + " (" + std::to_string(decoded.width) + " x " +
                                       std::to_string(decoded.height) +
                                       ") has rows longer than the PNG decoder takes"};
    case png::Failure::kMemory:
      return {Status::MemoryError, "not enough memory to decode " + subject};
    default:
      return {Status::FormatError,
              subject + " is not an intact PNG file (" + decoded.reason + ")"};
  }
}

}  // namespace

bool IsPng(std::span<const uint8_t> file) {
  return file.size() >= sizeof kSignature &&
         std::memcmp(file.data(), kSignature, sizeof kSignature) == 0;
}

Result<PictureSize> ProbePng(std::span<const uint8_t> file, const std::string& subject) {
  const png::PngBitmap header = png::ReadPngHeader(file);
  // A header whose rows are too long for the decoder is weighed by the pixel guard like any
  // other; within the limit, its conversion refuses it.
  if (!header && header.failure != png::Failure::kRowsTooLong) return FailureOf(header, subject);
  // The decoder refuses sides beyond 2^31 - 1, and so does the header's own reading.
  return PictureSize{static_cast<int32_t>(header.width), static_cast<int32_t>(header.height)};
}

Result<platform::OwnedBlock> PngAsBitmap(platform::OwnedBlock file, const std::string& subject) {
  png::PngBitmap decoded;
  {
    if (file.Lock() == nullptr) return host::FailureOf(Status::MemoryError);
    decoded = png::DecodePng(std::span<const uint8_t>(file.data(), file.size()));
    // The PNG's bytes are dropped before its bitmap is copied out.
    file.Reset();
  }
  if (!decoded) return FailureOf(decoded, subject);
  platform::OwnedBlock bitmap = platform::OwnedBlock::Allocate(decoded.file.size());
  if (!bitmap || bitmap.Lock() == nullptr) return host::FailureOf(Status::MemoryError);
  std::memcpy(bitmap.data(), decoded.file.data(), decoded.file.size());
  bitmap.Unlock();
  return bitmap;
}

}  // namespace dedovezir::host

#endif
