/*
 * Carries files between disk and memory, turning each failure into a Status; reading by path opens
 * the file and leaves the rest to the overload for open files.
 */
#include "bitmap/whole_file.h"

namespace dedovezir {

BlockResult ReadWholeFile(const PathChar* path) {
  if (path == nullptr || path[0] == 0) return Status::SourceError;
  // A failed open is not tested here; the overload's own check turns it into SourceError.
  return ReadWholeFile(platform::SourceFile::Open(path));
}

BlockResult ReadWholeFile(const platform::SourceFile& file) {
  if (!file) return Status::SourceError;
  const uint32_t size = file.Size();
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(size);
  if (!block || block.Lock() == nullptr) return Status::MemoryError;
  if (!file.ReadFromStart(block.data(), size)) return Status::SourceError;
  block.Unlock();
  return block;
}

Status ReadFileStart(const PathChar* path, uint8_t* bytes, uint32_t count, uint32_t& fileSize) {
  if (path == nullptr || path[0] == 0) return Status::SourceError;
  const platform::SourceFile file = platform::SourceFile::Open(path);
  if (!file) return Status::SourceError;
  fileSize = file.Size();
  // A 30-byte file with count 54 reads 30 bytes and still succeeds, so callers must compare
  // fileSize with count.
  const uint32_t wanted = fileSize < count ? fileSize : count;
  return file.ReadFromStart(bytes, wanted) ? Status::Success : Status::SourceError;
}

Status WriteWholeFile(const PathChar* path, uint32_t count, const uint8_t* bytes) {
  // Success therefore does not prove that a file was written.
  if (path == nullptr || path[0] == 0) return Status::Success;
  return platform::ReplaceFile(path, bytes, count) ? Status::Success : Status::CreateError;
}

}  // namespace dedovezir
