/*
 * Gives each test its own directory and moves whole files between disk and memory. Paths travel as
 * UTF-8 strings and are converted late: by NativePath where a stream is opened, or by U16 for the
 * library's path type.
 */
#include "support/files.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "platform/utf16.h"

namespace dedovezir::test {

namespace {
// Test paths are UTF-8 strings; the Windows file streams would take a narrow path in the ANSI
// code page, so there they are opened by their UTF-16 form.
#if defined(_WIN32)
std::filesystem::path NativePath(const std::string& utf8) {
  const std::basic_string<LogoImgPathChar> units = U16(utf8);
  return std::filesystem::path(std::wstring(units.begin(), units.end()));
}
#else
// The reference is to the argument, so it is valid only as long as the caller's string.
const std::string& NativePath(const std::string& utf8) { return utf8; }
#endif
}  // namespace

#if defined(_WIN32)
std::string TempDir::File(const std::string& name) const {
  const std::u8string directory = path_.u8string();
  return std::string(directory.begin(), directory.end()) + "\\" + name;
}
#endif

TempDir::TempDir() {
  // The process id separates concurrent runs and the counter separates directories within one;
  // leftovers under a reused id are cleared below.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("dedovezir-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Owner rights are restored first, as the contents cannot be deleted without them. The
  // error_code overloads keep filesystem errors from throwing out of the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::basic_string<LogoImgPathChar> U16(const std::string& utf8) {
  return platform::Utf8ToUtf16<LogoImgPathChar>(utf8);
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::optional<Bytes> ReadFileBytes(const std::string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return std::nullopt;
  // An existing empty file gives an empty vector, not nullopt.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path TestDataDir() { return DEDOVEZIR_TEST_DATA_DIR; }

}  // namespace dedovezir::test
