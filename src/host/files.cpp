/*
 * Brings a source's bytes into one memory block, and writes a finished output to its path. A path
 * or the standard input is opened once; a regular file is read by ReadWholeFile, while a pipe or
 * device goes through ReadStream, which grows its block until the data ends. Both ways finish by
 * moving the block into OpenSource, so no picture data is kept here. Writing is separate: it
 * checks the destination and the size, then leaves the work to WriteWholeFile.
 */
#include "host/files.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "bitmap/whole_file.h"
#include "host/status_words.h"
#include "platform/file_io.h"

namespace dedovezir::host {

namespace {

// Streams are read in chunks of this size at first, doubling as they grow.
constexpr uint32_t kFirstChunk = 64 * 1024;

Failure Unreadable(const SourceRules& rules) {
  return {Status::SourceError, "cannot read " + SourceSubject(rules.name) +
                                   " (it must be a readable " + SourceFormatNames() + " file)"};
}

bool HasKnownSignature(std::span<const uint8_t> start) {
  for (const SourceFormat& format : SourceFormats()) {
    if (format.matches(start)) return true;
  }
  return false;
}

// A copy of the first `length` bytes of `from` in a block of that size; empty when it cannot
// be had.
platform::OwnedBlock Copied(platform::OwnedBlock& from, uint64_t length, uint64_t capacity) {
  // The new block comes back locked, so the caller can use its data() at once. `from` must be
  // locked too, and `capacity` must be at least `length`.
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(capacity);
  if (!block || block.Lock() == nullptr) return {};
  if (length > 0) std::memcpy(block.data(), from.data(), static_cast<size_t>(length));
  return block;
}

Result<Source> ReadStream(const platform::SourceFile& file, const SourceRules& rules) {
  if (!file) return Unreadable(rules);
  const uint64_t bound = StreamBound(rules.maxPixels);
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(kFirstChunk);
  if (!block || block.Lock() == nullptr) return FailureOf(Status::MemoryError);
  uint64_t length = 0;
  bool checked = false;
  for (;;) {
    // A full block is the only place where the limit is tested. The block grows to at most one
    // byte over the bound: a stream of exactly `bound` bytes leaves that byte free for the read
    // that finds the end, and a longer one fills it and is refused.
    if (length == block.size()) {
      if (length > bound) {
        return Failure{Status::FormatError,
                       SourceSubject(rules.name) + " holds more than " + std::to_string(bound) +
                           " bytes, more than a picture within the pixel limit"};
      }
      platform::OwnedBlock larger =
          Copied(block, length, std::min<uint64_t>(2 * length, bound + 1));
      if (!larger) return FailureOf(Status::MemoryError);
      block = std::move(larger);
    }
    const int64_t read = file.ReadNext(block.data() + length,
                                       static_cast<uint32_t>(block.size() - length));
    if (read < 0) return Unreadable(rules);
    length += static_cast<uint64_t>(read);
    // A stream that never ends (a device of zeros) is refused after its first chunk.
    if (!checked && (read == 0 || length >= kFirstChunk)) {
      checked = true;
      if (!HasKnownSignature({block.data(), static_cast<size_t>(length)})) {
        return Failure{Status::FormatError,
                       SourceSubject(rules.name) + " is not a " + SourceFormatNames() + " file"};
      }
    }
    if (read == 0) break;
  }
  // OpenSource gets no length beside the block, so the bytes move to a block of exactly their
  // size. The larger one is released before the source is opened.
  platform::OwnedBlock exact = Copied(block, length, length);
  block.Reset();
  if (!exact) return FailureOf(Status::MemoryError);
  exact.Unlock();
  return OpenSource(std::move(exact), rules);
}

}  // namespace

uint64_t StreamBound(int64_t maxPixels) {
  // A limit of zero or less counts as no pixels and leaves 1 MiB. With 1,000,000 pixels the bound
  // is 4,000,000 + 250,000 + 1,048,576 = 5,298,576 bytes. Pixel counts beyond 32 bits return
  // early, so the multiplication cannot wrap.
  const uint64_t pixels = maxPixels > 0 ? static_cast<uint64_t>(maxPixels) : 0;
  if (pixels > UINT32_MAX) return UINT32_MAX;
  return std::min<uint64_t>(UINT32_MAX, pixels * 4 + pixels / 4 + (uint64_t{1} << 20));
}

Result<Source> ReadSource(const PathChar* path, const SourceRules& rules) {
  if (path == nullptr || path[0] == 0) return Unreadable(rules);
  const platform::SourceFile file = platform::SourceFile::Open(path);
  if (file && !file.IsRegular()) return ReadStream(file, rules);
  BlockResult whole = ReadWholeFile(file);
  if (whole.status() == Status::SourceError) return Unreadable(rules);
  if (!whole) return FailureOf(whole.status());
  return OpenSource(whole.Take(), rules);
}

Result<Source> ReadStandardInput(const SourceRules& rules) {
  const platform::SourceFile file = platform::SourceFile::StandardInput();
  // Standard input may be a file after all ("< logo.png"): then it is read as one.
  if (file && file.IsRegular()) {
    BlockResult whole = ReadWholeFile(file);
    if (!whole) return whole.status() == Status::SourceError ? Unreadable(rules)
                                                             : FailureOf(whole.status());
    return OpenSource(whole.Take(), rules);
  }
  // An input that could not be opened comes here as well, and ReadStream answers it with the
  // unreadable message.
  return ReadStream(file, rules);
}

std::optional<Failure> WriteOutput(const PathChar* path, std::span<const uint8_t> bytes,
                                   const std::string& name) {
  const std::string subject = name.empty() ? "the destination" : "the destination '" + name + "'";
  if (path == nullptr || path[0] == 0) return Failure{Status::DestError, "no destination given"};
  // This must come before the cast to 32 bits below: an output of 4 GiB and 10 bytes would
  // otherwise be written as 10 bytes.
  if (bytes.size() > UINT32_MAX) {
    return Failure{Status::CreateError, "cannot create " + subject + ": the output exceeds 4 GiB"};
  }
  const Status status = WriteWholeFile(path, static_cast<uint32_t>(bytes.size()), bytes.data());
  if (status != Status::Success) return Failure{status, "cannot create " + subject};
  return std::nullopt;
}

}  // namespace dedovezir::host
