// Where a printer stream goes, for every front end: standard output ('-'), a file, a device or
// FIFO (written in place), a printer on the network (tcp://HOST[:PORT]), a serial line, or on
// Windows a print queue (printer:NAME). The destination is parsed from its text, with the link
// options (time limit, speed, flow control) as text too, before anything is converted; then
// the stream is sent, or the printer asked for its state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/failure.h"
#include "host/printer_status.h"
#include "platform/printer_link.h"

namespace dedovezir::host {

// The port printers listen on for their language as it is.
constexpr uint16_t kDefaultPrinterPort = 9100;
// The longest wait for a connection, for the printer to take more bytes or for an answer.
constexpr int kDefaultLinkTimeoutMs = 10000;

constexpr const char* kTcpPrefix = "tcp://";
constexpr const char* kQueuePrefix = "printer:";

// The link options as a front end has them (the command line's --timeout, --baud, --flow and
// --check-status), as text.
struct LinkTexts {
  std::optional<std::string> timeout;  // seconds, such as "10" or "2.5"
  std::optional<std::string> baud;     // a serial line's speed
  std::optional<std::string> flow;     // none, rtscts or xonxoff
  bool checkStatus = false;            // ask the printer first; send only when it can print
};

struct Destination {
  enum class Kind { kStandardOutput, kPath, kTcp, kSerial, kPrintQueue };
  Kind kind = Kind::kPath;
  std::string text;  // as given
  std::string host;  // kTcp: a name, an IPv4 address or an IPv6 address (without brackets)
  uint16_t port = kDefaultPrinterPort;
  std::string path;  // kPath and kSerial: the path (UTF-8); kPrintQueue: the queue's name
  platform::LineSettings line;
  int timeoutMs = kDefaultLinkTimeoutMs;
  bool checkStatus = false;

  // A printer that answers: a TCP connection or a serial line.
  bool TwoWay() const { return kind == Kind::kTcp || kind == Kind::kSerial; }
  // How messages name it: "printer.local:9100", "the serial line /dev/ttyUSB0", ...
  std::string Subject() const;
};

// The choices of --flow, in the order the help lists them.
const char* FlowChoices();

// The destination `text` names, with `options`. Refused by option (byOption): a tcp:// text
// that is no HOST[:PORT] (a port outside 1 to 65535, a host with characters no name or
// address has), an empty printer: name (and any printer: name off Windows), a time limit
// that is no number of seconds from 0.001 to 86400, a speed outside 1 to 4000000, an unknown
// flow control, a speed or flow control for a destination that is no serial line, and
// --check-status for one that does not answer. A path is a serial line when it names a
// terminal device (COMn on Windows) or a speed is given.
Result<Destination> ParseDestination(const std::string& text, const LinkTexts& options);

// Whether the destination is one the front end writes itself (standard output) or that
// WriteOutput writes (a file, device or FIFO), rather than a link.
inline bool IsFileDestination(const Destination& destination) {
  return destination.kind == Destination::Kind::kStandardOutput ||
         destination.kind == Destination::Kind::kPath;
}

// Sends `bytes` to a link destination (TCP, serial line, print queue), asking for the
// printer's state first when checkStatus is set (and refusing to send, PRINTER_NOT_READY,
// when it cannot print); a file or device is written by WriteOutput. A failure is one of the
// link statuses (host/status_words.h) with a line that names the destination and says
// whether any of the stream may have reached the printer.
std::optional<Failure> SendStream(const Destination& destination,
                                  std::span<const uint8_t> bytes);

// Asks an ESC/POS printer on a two-way destination for its state (DLE EOT 1 to 4), each
// answer awaited up to the time limit.
Result<PrinterState> AskPrinterState(const Destination& destination);

}  // namespace dedovezir::host
