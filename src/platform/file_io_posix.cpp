// Files on POSIX. Paths arrive as UTF-16 and are opened as UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>

#include "platform/fault_injection.h"
#include "platform/file_io.h"
#include "platform/utf16.h"

namespace dedovezir::platform {

struct FileRecord {
  int fd;
};

namespace {

bool WriteAll(int fd, const uint8_t* bytes, uint32_t size) {
  if (fault::ShouldFail(fault::Point::Write)) {
    // A short write: half the bytes reach the file.
    (void)!::write(fd, bytes, size / 2);
    return false;
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A name for a file in the destination's own directory, so that the rename stays on one file
// system. It is used relative to that directory: a destination whose path is near the
// system's limit must not fail because the temporary name is longer than its own.
std::string TemporaryName() {
  static std::atomic<uint32_t> counter{0};
  return ".dedovezir-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) +
         ".tmp";
}

// The directory part of a path ("." when it has none) and the last component.
void SplitPath(const std::string& path, std::string& directory, std::string& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory = ".";
    name = path;
    return;
  }
  directory = slash == 0 ? std::string("/") : path.substr(0, slash);
  name = path.substr(slash + 1);
}

#if defined(O_PATH)
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

}  // namespace

SourceFile SourceFile::Open(const PathChar* path) {
  SourceFile file;
  if (fault::ShouldFail(fault::Point::OpenRead)) return file;
  const std::optional<std::string> name = Utf16ToUtf8(path);
  if (!name) return file;
  const int fd = ::open(name->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return file;
  file.file_ = new FileRecord{fd};
  return file;
}

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = other.file_;
    other.file_ = nullptr;
  }
  return *this;
}

uint32_t SourceFile::Size() const {
  struct stat info {};
  if (file_ == nullptr || ::fstat(file_->fd, &info) != 0) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(info.st_size));
}

bool SourceFile::ReadFromStart(uint8_t* buffer, uint32_t size) const {
  if (file_ == nullptr || fault::ShouldFail(fault::Point::Read)) return false;
  if (::lseek(file_->fd, 0, SEEK_SET) != 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(file_->fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;  // the file shrank; the rest of the block stays zero
    done += static_cast<size_t>(n);
  }
  return true;
}

void SourceFile::Close() {
  if (file_ != nullptr) {
    ::close(file_->fd);
    delete file_;
    file_ = nullptr;
  }
}

bool ReplaceFile(const PathChar* path, const uint8_t* bytes, uint32_t size) {
  const std::optional<std::string> name = Utf16ToUtf8(path);
  // A path the system would not open by name is no destination, even where its directory is.
  if (!name || name->empty() || name->size() >= PATH_MAX) return false;
  if (fault::ShouldFail(fault::Point::Create)) return false;
  std::string directory;
  std::string last;
  SplitPath(*name, directory, last);
  const int dir = ::open(directory.c_str(), kDirectoryFlags);
  if (dir < 0) return false;
  const std::string temporary = TemporaryName();
  const int fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    ::close(dir);
    return false;
  }
  const bool written = WriteAll(fd, bytes, size);
  const bool closed = ::close(fd) == 0;
  const bool replaced = written && closed && !fault::ShouldFail(fault::Point::Rename) &&
                        ::renameat(dir, temporary.c_str(), dir, last.c_str()) == 0;
  if (!replaced) ::unlinkat(dir, temporary.c_str(), 0);
  ::close(dir);
  return replaced;
}

}  // namespace dedovezir::platform
