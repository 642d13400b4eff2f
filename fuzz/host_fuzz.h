// What the host-layer fuzz targets share (png_source_fuzz.h, printer_fuzz.h,
// host_jobs_fuzz.h): the source bytes as the targets hand them on, the block balance, and the
// form of a failed job. Plain code over memory, no files, so that the crasher replay test runs
// the same checks on kept inputs on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

#include "finding.h"
#include "host/failure.h"
#include "host/source_formats.h"
#include "platform/memory_block.h"
#include "platform/status.h"

namespace dedovezir::fuzz {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

inline bool HasPngSignature(std::span<const uint8_t> file) {
  return file.size() >= sizeof kPngSignature &&
         std::memcmp(file.data(), kPngSignature, sizeof kPngSignature) == 0;
}

inline uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline uint32_t Crc32(const uint8_t* data, size_t size) {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> entries(256);
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// The source file of an input. A PNG file gets the right CRC on every chunk that lies whole
// inside it, so that a mutation reaches the chunk parsers and the inflater instead of stopping
// at the checksum (the one refusal this gives up). Every other file stays as it is.
inline std::vector<uint8_t> SourceBytes(std::span<const uint8_t> file) {
  std::vector<uint8_t> bytes(file.begin(), file.end());
  if (!HasPngSignature(bytes)) return bytes;
  size_t at = sizeof kPngSignature;
  while (bytes.size() - at >= 12) {
    const uint32_t length = Be32(&bytes[at]);
    if (length > bytes.size() - at - 12) break;
    const uint32_t crc = Crc32(&bytes[at + 4], size_t{length} + 4);
    uint8_t* field = &bytes[at + 8 + length];
    for (int i = 0; i < 4; ++i) field[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += size_t{length} + 12;
  }
  return bytes;
}

// The source format whose signature the file has, else the bitmap row, as OpenSource picks.
inline const host::SourceFormat& FormatOf(std::span<const uint8_t> file) {
  for (const host::SourceFormat& format : host::SourceFormats()) {
    if (format.matches(file)) return format;
  }
  return host::SourceFormats()[0];
}

inline const host::SourceFormat* FormatNamed(const char* name) {
  for (const host::SourceFormat& format : host::SourceFormats()) {
    if (std::strcmp(format.name, name) == 0) return &format;
  }
  return nullptr;
}

inline host::SourceRules RulesWithLimit(int64_t maxPixels) {
  host::SourceRules rules;
  rules.maxPixels = maxPixels;
  return rules;
}

// Live and locked blocks before an input, compared after it.
class BlockBalance {
 public:
  void Require() const {
    fuzz::Require(platform::LiveBlockCount() == live_, "a block leaked");
    fuzz::Require(platform::LockedBlockCount() == locked_, "a block was left locked");
  }

 private:
  int64_t live_ = platform::LiveBlockCount();
  int64_t locked_ = platform::LockedBlockCount();
};

// A failure says why in words, has one of the statuses the call may give, and is the caller's
// choice of options only as a parameter refusal.
inline void RequireFailure(const host::Failure& failure, std::initializer_list<Status> allowed,
                           const char* what) {
  bool allowedStatus = false;
  for (const Status status : allowed) allowedStatus = allowedStatus || failure.status == status;
  Require(allowedStatus, what);
  Require(!failure.message.empty(), "a failure without words");
  Require(!failure.byOption || failure.status == Status::ParamError,
          "a refusal by option that is not a parameter refusal");
}

inline uint64_t Pixels(const host::PictureSize& size) {
  return uint64_t{static_cast<uint32_t>(size.width)} * static_cast<uint32_t>(size.height);
}

inline std::vector<uint8_t> BytesOf(std::span<const uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// The bytes of an unlocked block, which stays unlocked.
inline std::vector<uint8_t> BytesOf(platform::OwnedBlock& block) {
  const uint8_t* data = block.Lock();
  Require(data != nullptr, "a source's block cannot be locked");
  std::vector<uint8_t> bytes(data, data + block.size());
  block.Unlock();
  return bytes;
}

}  // namespace dedovezir::fuzz
