// Temporary files of the logoimg commands: a unique name in the system temporary directory,
// removed again whatever way the command ends.
#pragma once

#include <cstdio>
#include <string>

#include "utf8_files.h"

namespace logoimg {

// A file that is removed when dropped.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile() { Remove(); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  void Adopt(std::string path) { path_ = std::move(path); }
  const std::string& path() const { return path_; }
  void Remove() {
    if (!path_.empty()) RemoveFile(path_);
    path_.clear();
  }

 private:
  std::string path_;
};

// Creates a new, empty file "logoimg-<random><suffix>" in the system temporary directory,
// opened exclusively so that an existing file is never reused, and hands it to `temp`.
// Returns the open file (the caller closes it), or nothing with the reason in `error`.
std::FILE* CreateTempFile(const char* suffix, TempFile& temp, std::string& error);

}  // namespace logoimg
