// Serial lines on Windows: a COM port through the communications functions, 8N1, binary,
// with the speed and flow control asked for; each write and read waits no longer than its
// deadline (SetCommTimeouts).
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/link_words_win32.h"
#include "platform/printer_link.h"
#include "platform/utf16.h"

namespace dedovezir::platform {

namespace {

const char* kDevicePrefix = "\\\\.\\";

// Only `text` is folded to upper case, so `prefix` has to be given in capitals: "com3" matches
// "COM", but nothing matches "com".
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

// "COM3", "com10" or "\\.\COM10".
bool IsComName(const std::string& path) {
  const std::string name =
      path.rfind(kDevicePrefix, 0) == 0 ? path.substr(std::string(kDevicePrefix).size()) : path;
  // Four to six characters leave one to three digits after "COM": "COM3" and "COM256" pass,
  // "COM1000" does not. A leading zero is refused below, so "COM0" and "COM03" are no port names.
  if (name.size() < 4 || name.size() > 6 || !StartsWithNoCase(name, "COM")) return false;
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return name[3] != '0';
}

bool SetWait(HANDLE handle, Deadline deadline) {
  COMMTIMEOUTS timeouts{};
  // At least 1 ms, because a write whose multiplier and constant are both zero has no time-out and
  // could block for good.
  const DWORD ms = static_cast<DWORD>(std::max(1, RemainingMs(deadline)));
  // A read returns as soon as a byte has come, or after the time left.
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = ms;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = ms;
  return SetCommTimeouts(handle, &timeouts) != 0;
}

// Owns the port handle and closes it when destroyed; copying is deleted because two owners would
// close the same handle twice.
class SerialLine final : public ByteLink {
 public:
  explicit SerialLine(HANDLE handle) : handle_(handle) {}
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;
  ~SerialLine() override { CloseHandle(handle_); }

  bool Write(std::span<const uint8_t> bytes, Deadline deadline, LinkError& error) override {
    size_t done = 0;
    while (done < bytes.size()) {
      // A write that times out still succeeds in WriteFile, with fewer bytes or none, so the
      // time-out is noticed here on the next round. Bytes counted in `done` have already been
      // handed over by then.
      if (RemainingMs(deadline) == 0) {
        error = {LinkFault::kTimedOut, ""};
        return false;
      }
      DWORD written = 0;
      // Pieces of at most 1 MiB keep the size within a DWORD and renew the time-outs from what is
      // left of the deadline. 2.5 MiB goes out in three writes if each is taken whole.
      const DWORD size = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
      if (!SetWait(handle_, deadline) ||
          !WriteFile(handle_, bytes.data() + done, size, &written, nullptr)) {
        error = {LinkFault::kFailed, SystemWords(GetLastError())};
        return false;
      }
      done += written;
    }
    return true;
  }

  // Returns the number of bytes read, at least 1, or -1 with `error`. An expired deadline still
  // gets a read of 1 ms, so bytes already received are delivered. `size` must not be 0, as a read
  // of no bytes counts as a time-out.
  int64_t Read(uint8_t* buffer, size_t size, Deadline deadline, LinkError& error) override {
    DWORD read = 0;
    if (!SetWait(handle_, deadline) ||
        !ReadFile(handle_, buffer, static_cast<DWORD>(std::min<size_t>(size, 1 << 20)), &read,
                  nullptr)) {
      error = {LinkFault::kFailed, SystemWords(GetLastError())};
      return -1;
    }
    if (read == 0) {
      error = {LinkFault::kTimedOut, ""};
      return -1;
    }
    return read;
  }

  bool Finish(Deadline, LinkError&) override {
    FlushFileBuffers(handle_);
    return true;
  }

 private:
  HANDLE handle_;
};

}  // namespace

bool IsSerialLine(const std::string& path) { return IsComName(path); }

std::unique_ptr<ByteLink> OpenSerialLine(const std::string& path, const LineSettings& settings,
                                         LinkError& error) {
  // COM10 and above open only by their device name; every COM port opens so.
  const std::string name =
      IsComName(path) && path.rfind(kDevicePrefix, 0) != 0 ? kDevicePrefix + path : path;
  const std::wstring wide = Utf8ToUtf16<wchar_t>(name);
  // Share mode 0 makes the port exclusive, so a second open fails with ERROR_ACCESS_DENIED, which
  // is worded below. Without FILE_FLAG_OVERLAPPED, reads and writes block until done or timed out.
  HANDLE handle = CreateFileW(wide.c_str(),
                              GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    const bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
                         code == ERROR_BAD_UNIT || code == ERROR_INVALID_NAME;
    error = {missing ? LinkFault::kNoSuchLine : LinkFault::kFailed,
             code == ERROR_ACCESS_DENIED ? "it is in use by another program" : SystemWords(code)};
    return nullptr;
  }
  // Takes the handle over before the port is set up, so that every early return below closes it.
  auto line = std::make_unique<SerialLine>(handle);
  DCB mode{};
  mode.DCBlength = sizeof mode;
  // Starts from the driver's current state, so fields not set below, and the speed when none is
  // asked for, stay as they were. A path that opens but is no port fails here.
  if (!GetCommState(handle, &mode)) {
    error = {LinkFault::kSetting, "it is no serial line (" + SystemWords(GetLastError()) + ")"};
    return nullptr;
  }
  if (settings.baud) mode.BaudRate = *settings.baud;
  mode.ByteSize = 8;
  mode.Parity = NOPARITY;
  mode.StopBits = ONESTOPBIT;
  mode.fBinary = TRUE;
  mode.fParity = FALSE;
  mode.fOutxCtsFlow = settings.flow == FlowControl::kRtsCts;
  mode.fOutxDsrFlow = FALSE;
  mode.fDsrSensitivity = FALSE;
  mode.fDtrControl = DTR_CONTROL_ENABLE;
  // With RTS/CTS the driver drops RTS when its input buffer fills; otherwise RTS is held on, for
  // devices that wait for it.
  mode.fRtsControl =
      settings.flow == FlowControl::kRtsCts ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
  mode.fOutX = mode.fInX = settings.flow == FlowControl::kXonXoff;
  // Set even when XON/XOFF is off, since SetCommState refuses a mode whose two characters are
  // equal.
  mode.XonChar = 0x11;
  mode.XoffChar = 0x13;
  mode.fNull = FALSE;
  // If set, one line error would stop all further reads and writes until ClearCommError is called.
  mode.fAbortOnError = FALSE;
  if (!SetCommState(handle, &mode)) {
    error = {LinkFault::kSetting, SystemWords(GetLastError())};
    return nullptr;
  }
  return line;
}

}  // namespace dedovezir::platform
