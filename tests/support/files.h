// Temporary directories, files and UTF-16 paths for tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "api/logo_api.h"
#include "support/bmp_builder.h"

namespace dedovezir::test {

// A fresh directory, removed with everything in it when dropped.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
#if defined(_WIN32)
  // UTF-8, as everywhere (a narrow path string on Windows is in the ANSI code page).
  std::string File(const std::string& name) const;
#else
  std::string File(const std::string& name) const { return (path_ / name).string(); }
#endif

 private:
  std::filesystem::path path_;
};

// UTF-8 to the library's UTF-16 path type.
std::basic_string<LogoImgPathChar> U16(const std::string& utf8);

void WriteFileBytes(const std::string& path, const Bytes& bytes);
// The file's bytes, or nothing when it does not exist.
std::optional<Bytes> ReadFileBytes(const std::string& path);

// The test data directory (the BMP suite lives in its bmpsuite/ folder).
std::filesystem::path TestDataDir();

}  // namespace dedovezir::test
