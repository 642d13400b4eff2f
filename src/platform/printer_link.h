// Two-way byte links to a printer: a TCP connection, a serial line and, on Windows, a print
// queue. Each is an owner of its socket, descriptor or handle, closed when it is dropped; every
// wait has a deadline, so that a printer that does not answer cannot hold the caller.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace dedovezir::platform {

using Deadline = std::chrono::steady_clock::time_point;

// Why a link could not be made or used.
enum class LinkFault : uint8_t {
  kNone,
  kNoHost,       // the host name does not resolve
  kRefused,      // nothing listens at the port
  kUnreachable,  // no route to the host or its network
  kTimedOut,     // the deadline passed (connect, write, or an answer)
  kClosed,       // the other end closed or reset the link before the bytes were taken
  kNoSuchLine,   // the serial line, device or print queue does not exist or cannot be opened
  kSetting,      // the line does not take a setting (its speed, its flow control)
  kFailed,       // any other failure of the system
};

struct LinkError {
  LinkFault fault = LinkFault::kNone;
  std::string detail;  // the system's own words, where it has them
};

enum class FlowControl : uint8_t { kNone, kRtsCts, kXonXoff };

struct LineSettings {
  std::optional<uint32_t> baud;  // nothing: the line keeps its speed
  FlowControl flow = FlowControl::kNone;
};

class ByteLink {
 public:
  virtual ~ByteLink() = default;
  // Writes every byte before the deadline; false with `error` otherwise (some bytes may have
  // gone out).
  virtual bool Write(std::span<const uint8_t> bytes, Deadline deadline, LinkError& error) = 0;
  // Reads what arrives, up to `size` bytes, waiting until the deadline for the first: how
  // many, or -1 with `error` (kTimedOut when nothing came).
  virtual int64_t Read(uint8_t* buffer, size_t size, Deadline deadline, LinkError& error) = 0;
  // Ends the link after the last write: true when nothing says the other end lost bytes.
  virtual bool Finish(Deadline deadline, LinkError& error) = 0;
  // A print queue only takes bytes; the others also answer.
  virtual bool TwoWay() const { return true; }
};

// A TCP connection to `host` (a name or an address) at `port`, tried on each address the name
// resolves to until one connects.
std::unique_ptr<ByteLink> ConnectTcp(const std::string& host, uint16_t port, Deadline deadline,
                                     LinkError& error);

// The serial line at `path` (UTF-8), set to 8 data bits, no parity, one stop bit, raw bytes,
// with `settings`.
std::unique_ptr<ByteLink> OpenSerialLine(const std::string& path, const LineSettings& settings,
                                         LinkError& error);

// Whether `path` (UTF-8) names a serial line: a terminal device on POSIX, COMn on Windows.
bool IsSerialLine(const std::string& path);

// The print queue `name` (UTF-8), taking one document of raw bytes (Windows; elsewhere
// kNoSuchLine).
std::unique_ptr<ByteLink> OpenPrintQueue(const std::string& name, LinkError& error);

// Milliseconds left until `deadline` (rounded up), 0 once it has passed, at most `cap`.
inline int RemainingMs(Deadline deadline, int cap = 1 << 30) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return left.count() < cap ? static_cast<int>(left.count()) : cap;
}

}  // namespace dedovezir::platform
