/*
 * Decides whether an output may replace what is already at its destination. LookAtDestination
 * finds out what kind of node is there, its identity and, from its first bytes, which kind of
 * picture it holds; CheckOverwrite weighs that against the source's identity and the caller's
 * rules. The look has one version for Windows, built on file handles, and one for POSIX, built on
 * stat and descriptors, and both fill the same DestinationLook. Nothing is written here, and the
 * answer describes the destination only as it was at the time of the look. Separate helpers tell
 * whether standard output is a terminal and whether bytes are plain text.
 */
#include "host/overwrite_guard.h"

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/utf16.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace dedovezir::host {

namespace {

// The longest signature looked for.
constexpr size_t kSignatureBytes = 8;

// The size is compared first, so a file shorter than the signature is no match and memcmp does not
// read past its end.
bool StartsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> signature) {
  return bytes.size() >= signature.size() &&
         std::memcmp(bytes.data(), signature.begin(), signature.size()) == 0;
}

#if defined(_WIN32)

const wchar_t* Wide(const PathChar* path) { return reinterpret_cast<const wchar_t*>(path); }

FileIdentity IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  // Pipes and consoles have no volume and file index, so they get an empty identity.
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
    return {};
  }
  // The file index comes in two halves: high 1 and low 2 make 0x100000002. It identifies a file
  // only together with the volume's serial number.
  return {true, info.dwVolumeSerialNumber,
          (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// Opened for no access at all, only to learn what it is, so that no sharing is disturbed.
HANDLE Probe(const PathChar* path) {
  // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS; without it a directory
  // would look like a missing destination.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  return CreateFileW(Wide(path), 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

#else

// Empty for a missing path and for one that cannot be converted; callers treat both like a file
// that is not there.
std::optional<std::string> Native(const PathChar* path) {
  if (path == nullptr || path[0] == 0) return std::nullopt;
  return platform::Utf16ToUtf8(path);
}

// Device and inode together name the file itself, so two paths that reach it through a hard link
// or a symbolic link compare equal.
FileIdentity IdentityOfStat(const struct stat& info) {
  return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

#endif

}  // namespace

// Goes by content, never by the file's name. BMP has just two bytes to go by, so a text that
// begins with "BM" counts as one. A signature longer than kSignatureBytes could not match in
// LookAtDestination, which reads no more than that.
PictureKind PictureKindOf(std::span<const uint8_t> start) {
  if (StartsWith(start, {'B', 'M'})) return PictureKind::kBmp;
  if (StartsWith(start, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return PictureKind::kPng;
  if (StartsWith(start, {0xFF, 0xD8, 0xFF})) return PictureKind::kJpeg;
  if (StartsWith(start, {'G', 'I', 'F', '8', '7', 'a'}) ||
      StartsWith(start, {'G', 'I', 'F', '8', '9', 'a'})) {
    return PictureKind::kGif;
  }
  return PictureKind::kNone;
}

const char* PictureKindName(PictureKind kind) {
  switch (kind) {
    case PictureKind::kBmp: return "BMP";
    case PictureKind::kPng: return "PNG";
    case PictureKind::kJpeg: return "JPEG";
    case PictureKind::kGif: return "GIF";
    case PictureKind::kNone: break;
  }
  return "";
}

#if defined(_WIN32)

FileIdentity IdentityOf(const PathChar* path) {
  if (path == nullptr || path[0] == 0) return {};
  HANDLE handle = Probe(path);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const FileIdentity identity = IdentityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

// The handle belongs to the process, so it is not closed here.
FileIdentity StandardInputIdentity() { return IdentityOfHandle(GetStdHandle(STD_INPUT_HANDLE)); }

DestinationLook LookAtDestination(const PathChar* path) {
  DestinationLook look;
  if (path == nullptr || path[0] == 0) return look;
  HANDLE probe = Probe(path);
  if (probe == INVALID_HANDLE_VALUE) return look;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool disk = GetFileType(probe) == FILE_TYPE_DISK;
  const bool known = disk && GetFileInformationByHandle(probe, &info);
  CloseHandle(probe);
  if (!disk) {
    look.node = DestinationLook::Node::kOther;
    return look;
  }
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    look.node = DestinationLook::Node::kDirectory;
    return look;
  }
  // A disk file whose details could not be read is still treated as a regular file, only without
  // an identity.
  look.node = DestinationLook::Node::kRegular;
  if (known) {
    look.identity = {true, info.dwVolumeSerialNumber,
                     (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  }
  // The probe was opened without the right to read, so the first bytes need a second handle. This
  // open can fail where the probe succeeded, for instance when another program shares the file
  // with nobody; CheckOverwrite then refuses.
  HANDLE file = CreateFileW(Wide(path), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    look.readable = false;
    return look;
  }
  uint8_t start[kSignatureBytes];
  DWORD read = 0;
  look.readable = ReadFile(file, start, sizeof start, &read, nullptr) != 0;
  CloseHandle(file);
  // After a failed read the span is empty, so the buffer's unset bytes are not looked at.
  look.picture = PictureKindOf({start, look.readable ? read : 0});
  return look;
}

bool StandardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

#else

FileIdentity IdentityOf(const PathChar* path) {
  const std::optional<std::string> native = Native(path);
  struct stat info {};
  if (!native || ::stat(native->c_str(), &info) != 0) return {};
  return IdentityOfStat(info);
}

FileIdentity StandardInputIdentity() {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) return {};
  return IdentityOfStat(info);
}

DestinationLook LookAtDestination(const PathChar* path) {
  DestinationLook look;
  const std::optional<std::string> native = Native(path);
  struct stat info {};
  // Missing, or out of reach: the write says what it finds.
  if (!native || ::stat(native->c_str(), &info) != 0) return look;
  if (S_ISDIR(info.st_mode)) {
    look.node = DestinationLook::Node::kDirectory;
    return look;
  }
  if (!S_ISREG(info.st_mode)) {
    look.node = DestinationLook::Node::kOther;
    return look;
  }
  look.node = DestinationLook::Node::kRegular;
  look.identity = IdentityOfStat(info);
  // Without waiting: the node may have been swapped for a FIFO since it was looked at.
  const int fd = ::open(native->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    look.readable = false;
    return look;
  }
  struct stat opened {};
  // Asked of the descriptor, not of the path, so that the kind, the identity and the bytes below
  // all belong to the same opened file even if the path was replaced after the first stat.
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    look.node = DestinationLook::Node::kOther;
    look.identity = {};
    return look;
  }
  look.identity = IdentityOfStat(opened);
  uint8_t start[kSignatureBytes];
  size_t length = 0;
  // A read may be interrupted or bring fewer bytes than asked for. A file of 3 bytes gives 3, then
  // 0, and is judged by those 3.
  while (length < sizeof start) {
    const ssize_t n = ::read(fd, start + length, sizeof start - length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) look.readable = false;
    if (n <= 0) break;
    length += static_cast<size_t>(n);
  }
  ::close(fd);
  look.picture = PictureKindOf({start, length});
  return look;
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

#endif

std::optional<Failure> CheckOverwrite(const PathChar* destination, const std::string& name,
                                      const FileIdentity& source, const OverwriteRules& rules) {
  const DestinationLook look = LookAtDestination(destination);
  // Only a regular file holds contents to protect here. A missing destination, a directory or a
  // device passes, and the write itself reports what it cannot do.
  if (look.node != DestinationLook::Node::kRegular) return std::nullopt;
  const auto refused = [&](const std::string& why) {
    std::string message = "the destination '" + name + "' " + why;
    if (!rules.overrideHint.empty()) message += "; " + rules.overrideHint;
    return Failure{Status::ParamError, message, true};
  };
  // Comes before the tests of the contents, which would take an unread file for one without a
  // picture.
  if (!look.readable) return refused("cannot be read to learn whether it holds a picture");
  const bool bitmapOverBitmap =
      rules.output == OutputKind::kBitmap && look.picture == PictureKind::kBmp;
  // Tested before the kind of picture, so that a source is protected even when its signature is
  // not known. Editing in place needs the caller's rule, a bitmap as output and a BMP at the
  // destination: a PNG given as both source and destination is refused.
  if (source == look.identity) {
    if (rules.editsInPlace && bitmapOverBitmap) return std::nullopt;
    return refused("is the source itself, which the output would replace");
  }
  // A bitmap may replace another BMP, and either output may replace a file with no known picture
  // signature. A printer stream over a BMP, or a bitmap over a JPEG, is refused.
  if (look.picture == PictureKind::kNone || bitmapOverBitmap) return std::nullopt;
  return refused(std::string("holds a ") + PictureKindName(look.picture) + " picture, which " +
                 (rules.output == OutputKind::kBitmap ? "a bitmap" : "a printer stream") +
                 " would replace");
}

// Plain means printable ASCII, tab, line feed and carriage return. Empty input passes; an escape
// byte (0x1B), a zero or any byte from 0x7F up does not, so accented letters in UTF-8 fail too.
bool IsPlainText(std::span<const uint8_t> bytes) {
  for (const uint8_t byte : bytes) {
    const bool printable = byte >= 0x20 && byte < 0x7F;
    if (!printable && byte != '\t' && byte != '\n' && byte != '\r') return false;
  }
  return true;
}

}  // namespace dedovezir::host
