/*
 * Picks a random name in the system temporary directory and creates the file exclusively, trying
 * again with a new name while the chosen one is taken. On success the path goes to the caller's
 * TempFile and the open stream to the caller.
 */
#include "temp_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace logoimg {
namespace {
constexpr int kNameAttempts = 100;
}  // namespace

std::FILE* CreateTempFile(const char* suffix, TempFile& temp, std::string& error) {
  std::error_code ec;
  const std::filesystem::path directory = std::filesystem::temp_directory_path(ec);
  if (ec) {
    error = "no temporary directory (" + ec.message() + ")";
    return nullptr;
  }
  std::random_device random;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const uint64_t tag = (static_cast<uint64_t>(random()) << 32) ^ random();
    char name[40];
    std::snprintf(name, sizeof name, "logoimg-%016llx", static_cast<unsigned long long>(tag));
    const std::string path = Utf8FromPath(directory / (std::string(name) + suffix));
    // Cleared so that an EEXIST left by the previous attempt cannot pass for a new collision.
    errno = 0;
    if (std::FILE* opened = CreateNewFile(path)) {
      temp.Adopt(path);
      return opened;
    }
    // Only a taken name is worth another try.
    if (errno != EEXIST) {
      error = "cannot create a temporary file in '" + Utf8FromPath(directory) + "': " +
              std::strerror(errno);
      return nullptr;
    }
  }
  error = "cannot find a free temporary file name in '" + Utf8FromPath(directory) + "'";
  return nullptr;
}

}  // namespace logoimg
