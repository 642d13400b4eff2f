#include "bitmap/whole_file.h"

#include "api/logo_api.h"
#include "api/module_state.h"
#include "bitmap/bitmap_format.h"
#include "platform/file_io.h"

namespace dedovezir {

platform::OwnedBlock ReadWholeFile(const PathChar* path) {
  if (path == nullptr || path[0] == 0) {
    lastStatus = LOGOIMG_ERR_SOURCE;
    return {};
  }
  const platform::SourceFile file = platform::SourceFile::Open(path);
  if (!file) {
    lastStatus = LOGOIMG_ERR_SOURCE;
    return {};
  }
  const uint32_t size = file.Size();
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(size);
  if (!block || block.Lock() == nullptr) {
    lastStatus = LOGOIMG_ERR_MEMORY;
    return {};
  }
  if (!file.ReadFromStart(block.data(), size)) {
    lastStatus = LOGOIMG_ERR_SOURCE;
    return {};
  }
  block.Unlock();
  return block;
}

int32_t WriteWholeFile(const PathChar* path, uint32_t count, const uint8_t* bytes) {
  if (path == nullptr || path[0] == 0) return LOGOIMG_SUCCESS;
  return platform::ReplaceFile(path, bytes, count) ? LOGOIMG_SUCCESS : LOGOIMG_ERR_CREATE;
}

int32_t WriteBitmapBlock(const PathChar* path, const uint8_t* block) {
  return WriteWholeFile(path, bmp::ReadU32(block + bmp::kBfSize), block);
}

}  // namespace dedovezir
