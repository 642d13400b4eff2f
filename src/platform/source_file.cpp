// What a source file is on every platform; opening, reading and closing are each platform's.
#include "platform/file_io.h"

namespace dedovezir::platform {

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = other.file_;
    other.file_ = nullptr;
  }
  return *this;
}

}  // namespace dedovezir::platform
