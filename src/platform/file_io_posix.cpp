// Files on POSIX. Paths arrive as UTF-16 and are opened as UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <optional>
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

// Names for a file in the destination's own directory, so that the rename stays on one file
// system: ".dedovezir-<pid>-<n>.tmp". It is used relative to that directory: a destination
// whose path is near the system's limit must not fail because the temporary name is longer
// than its own.
std::string TemporaryName() {
  static std::atomic<uint32_t> counter{0};
  return ".dedovezir-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) +
         ".tmp";
}

// A killed process leaves its temporary file behind, and a later process may get the same
// process id: a name that is taken is passed over for the next one.
constexpr int kNameAttempts = 64;

// Symbolic links followed before the chain is taken for a loop, as the system does.
constexpr int kMaxLinks = 40;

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

// The file a destination names: a symbolic link (or a chain of them) is followed to the file
// it points to, so that the link stays a link and its target is replaced. A link to a file
// that does not exist yet names that file. Nothing for a chain that does not end.
std::optional<std::string> LinkTarget(std::string path) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (hop == kMaxLinks) break;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return std::nullopt;
    const std::string link(target, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  return std::nullopt;
}

// The destination's directory, open so that the temporary file is made in it and the rename
// recorded in it is flushed. A directory that may be written but not read is still usable;
// its rename is then not flushed.
struct Directory {
  int fd = -1;
  bool flushable = false;
  explicit Directory(const std::string& path) {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    flushable = fd >= 0;
#if defined(O_PATH)
    if (fd < 0) fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  }
  ~Directory() {
    if (fd >= 0) ::close(fd);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
};

// The new file takes over what the old destination was: its owner and group where this
// process may set them (the group alone where only that is allowed), and its permission bits.
// The owner comes first, as changing it clears set-id bits; those are not copied anyway, as
// an output should not become a program that runs with its old owner's rights.
void KeepAttributes(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  (void)!::fchmod(fd, old.st_mode & 0777);
}

bool Flush(int fd) {
  if (fault::ShouldFail(fault::Point::Flush)) return false;
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A destination that is no regular file (a device, a FIFO) is written where it is: there is
// nothing to replace, and a file put in its place would take the node away. Nothing when the
// destination is missing or a regular file, so the caller replaces it; false for a directory
// and for a node that cannot be opened or written (a socket opens as no file at all).
std::optional<bool> WriteInPlace(const std::string& path, const uint8_t* bytes, uint32_t size) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  if (S_ISDIR(info.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  // The node may have been swapped for a regular file since it was looked at.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || S_ISREG(opened.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  const bool written = WriteAll(fd, bytes, size);
  return ::close(fd) == 0 && written;
}

}  // namespace

SourceFile SourceFile::Open(const PathChar* path) {
  SourceFile file;
  if (fault::ShouldFail(fault::Point::OpenRead)) return file;
  const std::optional<std::string> name = Utf16ToUtf8(path);
  if (!name) return file;
  const int fd = ::open(name->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return file;
  // A directory opens for reading here, and on some file systems even reads as empty; it is
  // no source, as on Windows, where it does not open at all.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return file;
  }
  file.file_ = new FileRecord{fd};
  return file;
}

SourceFile SourceFile::StandardInput() {
  SourceFile file;
  if (fault::ShouldFail(fault::Point::OpenRead)) return file;
  const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return file;
  file.file_ = new FileRecord{fd};
  return file;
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

bool SourceFile::IsRegular() const {
  struct stat info {};
  return file_ != nullptr && ::fstat(file_->fd, &info) == 0 && S_ISREG(info.st_mode);
}

int64_t SourceFile::ReadNext(uint8_t* buffer, uint32_t size) const {
  if (file_ == nullptr || fault::ShouldFail(fault::Point::Read)) return -1;
  for (;;) {
    const ssize_t n = ::read(file_->fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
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
  // By the name as given: the system follows its links, also those of /dev/stdout and
  // /proc/self/fd, which name no path that could be read back.
  if (const std::optional<bool> inPlace = WriteInPlace(*name, bytes, size)) return *inPlace;
  const std::optional<std::string> target = LinkTarget(*name);
  if (!target || target->size() >= PATH_MAX) return false;
  std::string directory;
  std::string last;
  SplitPath(*target, directory, last);
  const Directory dir(directory);
  if (dir.fd < 0) return false;

  struct stat old {};
  const bool hadFile = ::fstatat(dir.fd, last.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode);
  // Private until the old file's owner and bits are set; a new destination follows the umask.
  const mode_t mode = hadFile ? 0600 : 0666;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < kNameAttempts; ++attempt) {
    temporary = TemporaryName();
    fd = ::openat(dir.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  if (hadFile) KeepAttributes(fd, old);

  // The data reaches the disk before the rename, so that a power cut leaves the old file or
  // the whole new one, never an empty or partial destination.
  const bool written = WriteAll(fd, bytes, size) && Flush(fd);
  const bool closed = ::close(fd) == 0;
  const bool replaced = written && closed && !fault::ShouldFail(fault::Point::Rename) &&
                        ::renameat(dir.fd, temporary.c_str(), dir.fd, last.c_str()) == 0;
  if (!replaced) {
    ::unlinkat(dir.fd, temporary.c_str(), 0);
    return false;
  }
  // The rename itself is made durable by flushing the directory. The new file is in place
  // whatever this gives (some file systems cannot flush a directory), so the call succeeds.
  if (dir.flushable) (void)::fsync(dir.fd);
  return true;
}

}  // namespace dedovezir::platform
