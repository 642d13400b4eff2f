// Files by UTF-16 path: open and read a source whole, and replace a destination atomically.
#pragma once

#include <cstdint>

#include "platform/path_char.h"

namespace dedovezir::platform {

struct FileRecord;  // opaque per implementation

// An open source file, closed when dropped.
class SourceFile {
 public:
  // Opens an existing file for reading (shared with other readers); empty on failure,
  // including a path that is not valid UTF-16 and a directory.
  static SourceFile Open(const PathChar* path);
  // The process's standard input, as a stream (closing it leaves the process's own open).
  static SourceFile StandardInput();

  SourceFile() = default;
  SourceFile(SourceFile&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
  SourceFile& operator=(SourceFile&& other) noexcept;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile() { Close(); }

  explicit operator bool() const { return file_ != nullptr; }
  // The file's size in bytes, low 32 bits.
  uint32_t Size() const;
  // Reads from byte 0 into `buffer`, up to `size` bytes; false when the read fails.
  bool ReadFromStart(uint8_t* buffer, uint32_t size) const;
  // False for a FIFO, a pipe, a device or a terminal: a stream, whose size is not known
  // before it has been read.
  bool IsRegular() const;
  // The next bytes of a stream into `buffer`: how many (0 at its end), or -1 when the read
  // fails.
  int64_t ReadNext(uint8_t* buffer, uint32_t size) const;
  void Close();

 private:
  FileRecord* file_ = nullptr;
};

// Writes `size` bytes to a temporary file beside `path`, then renames it over `path`.
// On any failure the temporary file is removed, an earlier `path` is left as it was, and the
// result is false. A destination that is no regular file (a device such as a printer port, a
// FIFO or pipe) is opened and written in place instead, with no temporary file, no rename and
// no change of its mode; a directory is no destination.
bool ReplaceFile(const PathChar* path, const uint8_t* bytes, uint32_t size);

}  // namespace dedovezir::platform
