// Files on Windows, opened by their UTF-16 paths as given (char16_t and wchar_t hold the same
// code units here).
#include <windows.h>
// The kernel headers map this name to their own file replacement call.
#undef ReplaceFile

#include <atomic>
#include <optional>
#include <string>

#include "platform/fault_injection.h"
#include "platform/file_io.h"
#include "platform/utf16.h"

namespace dedovezir::platform {

struct FileRecord {
  HANDLE handle;
};

namespace {

// The kernel would accept an unpaired surrogate and name a file no other program can type;
// such a path is refused, as on every platform.
bool IsValidUtf16(const PathChar* path) { return IsWellFormedUtf16(path); }

static_assert(sizeof(wchar_t) == sizeof(PathChar), "UTF-16 code units on both sides");
const wchar_t* Wide(const PathChar* path) { return reinterpret_cast<const wchar_t*>(path); }

// A name in the destination's own directory, so that the move stays on one volume and
// replaces the destination in one step: ".dedovezir-<process id>-<n>.tmp".
std::wstring TemporaryNameBeside(const std::wstring& path) {
  static std::atomic<uint32_t> counter{0};
  const size_t separator = path.find_last_of(L"\\/:");
  const std::wstring directory =
      separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
  return directory + L".dedovezir-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(counter.fetch_add(1)) + L".tmp";
}

// A killed process leaves its temporary file behind, and a later process may get the same
// id: a name that is taken is passed over for the next one.
constexpr int kNameAttempts = 64;

// How long a replacement refused while another process or thread replaces or reads the same
// destination is tried again, in milliseconds, and the longest pause between two tries.
constexpr DWORD kReplaceWaitMs = 2000;
constexpr DWORD kLongestPauseMs = 50;

// A destination that is a symbolic link names the file it points to, so that the link stays
// a link and its target is replaced. Any other path, or a link whose target cannot be opened,
// is used as given.
std::wstring LinkTarget(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = CreateFileW(path.c_str(), 0, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return path;
  std::wstring target(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= target.size()) {
    target.resize(length);
    length = GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(handle);
  if (length == 0 || length >= target.size()) return path;
  target.resize(length);
  return target;
}

// Past MAX_PATH the kernel takes only the extended form of a full path. The temporary name can
// pass that limit where the destination's own path does not, and must not fail it.
std::wstring ExtendedIfLong(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  if (full.size() < MAX_PATH) return path;
  if (full.rfind(L"\\\\.\\", 0) == 0) return path;  // a device name
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool WriteAll(HANDLE handle, const uint8_t* bytes, uint32_t size) {
  DWORD written = 0;
  if (fault::ShouldFail(fault::Point::Write)) {
    // A short write: half the bytes reach the file.
    (void)WriteFile(handle, bytes, size / 2, &written, nullptr);
    return false;
  }
  if (WriteFile(handle, bytes, size, &written, nullptr) == 0) return false;
  return written == size;
}

bool Flush(HANDLE handle) {
  return !fault::ShouldFail(fault::Point::Flush) && FlushFileBuffers(handle) != 0;
}

// Moves the temporary file over the destination. While another call replaces the same
// destination, or a reader holds it open, the move is refused; it is tried again for a
// bounded time, as a POSIX rename would not be refused at all. A read-only destination is
// refused for good.
bool MoveOver(const std::wstring& from, const std::wstring& to, bool mayWait) {
  DWORD waited = 0;
  DWORD pause = 1;
  for (;;) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (MoveFileExW(from.c_str(), to.c_str(), flags) != 0) return true;
    const DWORD error = GetLastError();
    const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                      error == ERROR_LOCK_VIOLATION;
    if (!mayWait || !busy || waited >= kReplaceWaitMs) return false;
    Sleep(pause);
    waited += pause;
    pause = pause * 2 < kLongestPauseMs ? pause * 2 : kLongestPauseMs;
  }
}

}  // namespace

SourceFile SourceFile::Open(const PathChar* path) {
  SourceFile file;
  if (fault::ShouldFail(fault::Point::OpenRead)) return file;
  if (!IsValidUtf16(path)) return file;
  HANDLE handle = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return file;
  file.file_ = new FileRecord{handle};
  return file;
}

SourceFile SourceFile::StandardInput() {
  SourceFile file;
  if (fault::ShouldFail(fault::Point::OpenRead)) return file;
  HANDLE own = INVALID_HANDLE_VALUE;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, GetStdHandle(STD_INPUT_HANDLE), process, &own, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return file;
  }
  file.file_ = new FileRecord{own};
  return file;
}

uint32_t SourceFile::Size() const {
  if (file_ == nullptr) return 0;
  const DWORD size = GetFileSize(file_->handle, nullptr);
  // All ones is also the low word of a size at or above 4 GiB; only the error code tells.
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
  return size;
}

bool SourceFile::ReadFromStart(uint8_t* buffer, uint32_t size) const {
  if (file_ == nullptr || fault::ShouldFail(fault::Point::Read)) return false;
  if (SetFilePointer(file_->handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    return false;
  }
  // One read; a file that shrank since its size was taken leaves the rest of the block zero.
  DWORD read = 0;
  return ReadFile(file_->handle, buffer, size, &read, nullptr) != 0;
}

bool SourceFile::IsRegular() const {
  return file_ != nullptr && GetFileType(file_->handle) == FILE_TYPE_DISK;
}

int64_t SourceFile::ReadNext(uint8_t* buffer, uint32_t size) const {
  if (file_ == nullptr || fault::ShouldFail(fault::Point::Read)) return -1;
  DWORD read = 0;
  if (ReadFile(file_->handle, buffer, size, &read, nullptr)) return read;
  // The other end of a pipe closing is its end, not a failure.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

void SourceFile::Close() {
  if (file_ != nullptr) {
    CloseHandle(file_->handle);
    delete file_;
    file_ = nullptr;
  }
}

// A destination that is a device (a printer or serial port) or a pipe is written where it is:
// there is nothing to replace, and a file cannot take its place. Nothing when the destination
// is missing, a directory or a file on a disk, so the caller goes on; false when the device
// cannot be written.
std::optional<bool> WriteInPlace(const std::wstring& path, const uint8_t* bytes, uint32_t size) {
  // Opened for no access at all, only to learn what it is, so that no sharing is disturbed.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE probe = CreateFileW(path.c_str(), 0, share, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return std::nullopt;
  const DWORD type = GetFileType(probe);
  CloseHandle(probe);
  if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) return std::nullopt;
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteAll(handle, bytes, size);
  return CloseHandle(handle) != 0 && written;
}

bool ReplaceFile(const PathChar* path, const uint8_t* bytes, uint32_t size) {
  if (path == nullptr || path[0] == 0 || !IsValidUtf16(path)) return false;
  if (fault::ShouldFail(fault::Point::Create)) return false;
  const std::wstring destination = ExtendedIfLong(LinkTarget(Wide(path)));
  if (const std::optional<bool> inPlace = WriteInPlace(destination, bytes, size)) return *inPlace;
  // The new file keeps the old one's visible attributes; the read-only one is not taken
  // over, as a read-only destination is not replaced.
  const DWORD old = GetFileAttributesW(destination.c_str());
  const bool hadFile = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY) == 0;
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = hadFile && (old & kept) != 0 ? old & kept : FILE_ATTRIBUTE_NORMAL;
  std::wstring temporary;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < kNameAttempts; ++attempt) {
    temporary = ExtendedIfLong(TemporaryNameBeside(destination));
    handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (handle == INVALID_HANDLE_VALUE) return false;
  // The data reaches the disk before the move, so that a power cut leaves the old file or
  // the whole new one, never an empty or partial destination.
  const bool written = WriteAll(handle, bytes, size) && Flush(handle);
  const bool closed = CloseHandle(handle) != 0;
  const bool readOnly = hadFile && (old & FILE_ATTRIBUTE_READONLY) != 0;
  if (!written || !closed || fault::ShouldFail(fault::Point::Rename) ||
      !MoveOver(temporary, destination, !readOnly)) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace dedovezir::platform
