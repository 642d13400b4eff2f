/*
 * Opens, creates and removes files by UTF-8 name, through the wide C runtime calls on Windows and
 * the plain ones elsewhere, and converts between UTF-8 strings and filesystem paths.
 */
#include "utf8_files.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "platform/utf16.h"
#endif

namespace logoimg {

#if defined(_WIN32)

namespace {
std::wstring Wide(const std::string& utf8) {
  return dedovezir::platform::Utf8ToUtf16<wchar_t>(utf8);
}
}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

std::FILE* CreateNewFile(const std::string& path) {
  // The C runtime's fopen has no exclusive mode ("x"); its open has.
  const int fd = _wopen(Wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                        _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  // A successful _fdopen takes over the descriptor, so fclose on the stream closes it; after a
  // failure it is still ours to close.
  if (file == nullptr) _close(fd);
  return file;
}

bool RemoveFile(const std::string& path) { return _wremove(Wide(path).c_str()) == 0; }

#else

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::FILE* CreateNewFile(const std::string& path) { return std::fopen(path.c_str(), "wbx"); }

bool RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

#endif

// The char8_t string makes the path constructor read the bytes as UTF-8; from a plain std::string,
// Windows would use the narrow code page.
std::filesystem::path PathFromUtf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace logoimg
