/*
 * Turns a destination's text into a checked Destination, and later opens it as a byte link to send
 * a stream or to ask for the printer's state. ParseDestination refuses bad input as an option
 * error; its result carries the time limit, line settings and status flag that the later calls
 * read. SendStream and AskPrinterState share Open, Ask and LinkFailure, so link faults are worded
 * in one place. A wanted status check runs on the same link that then carries the stream, before
 * the stream's first byte. A unique_ptr owns the link, which is released on every return.
 */
#include "host/destinations.h"

#include <chrono>
#include <cmath>
#include <memory>

#include "host/files.h"
#include "host/paths.h"
#include "host/status_words.h"

namespace dedovezir::host {

namespace {

using Kind = Destination::Kind;
using platform::LinkError;
using platform::LinkFault;

// Bytes handed to a link at a time: the time limit is a wait for the printer to take more, so
// a slow serial line may take as long as the stream needs while it goes on taking bytes.
constexpr size_t kWriteChunk = 1024;

// One day, 86,400,000 ms, which still fits the int of Destination::timeoutMs.
constexpr int64_t kLongestTimeoutMs = 86400 * 1000;
constexpr int64_t kFastestBaud = 4000000;

// The true marks the failure as caused by an option's text; the failures made by LinkFailure leave
// that member unset.
Failure ByOption(std::string message) {
  return {Status::ParamError, std::move(message), true};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Seconds as "10", "2.5" or "0.25", to the millisecond.
std::optional<int64_t> ParseMilliseconds(const std::string& text) {
  int64_t whole = 0;
  size_t i = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // Tested before the multiplication, so whole never exceeds 864,000,009 however many digits
    // follow, and ms cannot overflow. The exact limit is left to the caller.
    if (whole > kLongestTimeoutMs) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
  }
  if (i == 0 && (i >= text.size() || text[i] != '.')) return std::nullopt;
  int64_t ms = whole * 1000;
  if (i < text.size() && text[i] == '.') {
    ++i;
    // The first decimal counts 100 ms, the next 10, then 1: "2.5" gives 2000 + 5 x 100 = 2500.
    // After the third digit scale is 0, so further digits are accepted but add nothing: "0.0019"
    // is 1 ms.
    int64_t scale = 100;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
      ms += (text[i] - '0') * scale;
      scale /= 10;
    }
    // "5." and ".5" pass, a lone "." does not; "0." comes out as 0 and falls to the caller's lower
    // limit.
    if (digits == 0 && whole == 0 && text.size() == 1) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return ms;
}

std::optional<int64_t> ParseWholeNumber(const std::string& text, int64_t most) {
  // At most ten digits, leading zeros included, keep the value far inside int64_t until it is
  // compared with `most`. A sign or a space is refused as no digit.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > most) return std::nullopt;
  return value;
}

// A host name of letters, digits, hyphens, dots and underscores, or an IPv4 address: nothing
// that a resolver, a shell or a path would read as more than a name.
bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.') {
    return false;
  }
  for (const char c : host) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !IsDigit(c) && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

// A coarse test of length and characters, not a parse: 45 is the longest written form, with an
// IPv4 tail. A zone suffix such as %eth0 is refused for its '%'.
bool IsIpv6Text(const std::string& host) {
  if (host.size() < 2 || host.size() > 45) return false;
  for (const char c : host) {
    const bool hex = IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':' && c != '.') return false;
  }
  return host.find(':') != std::string::npos;
}

// Host and port are stored only after both have passed, so a refused text leaves the destination
// unchanged. Without a port in the text, the default one stays.
std::optional<Failure> ParseTcp(const std::string& text, Destination& destination) {
  const std::string rest = text.substr(std::string(kTcpPrefix).size());
  const std::string form = "'" + text + "' is no tcp://HOST[:PORT] (such as tcp://192.168.1.50 "
                           "or tcp://printer.local:9100)";
  std::string host;
  std::string port;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) return ByOption(form);
    // For "[::1]:9100" the bracket closes at 4, so host is "::1" and the rest is ":9100". The
    // brackets keep the address's own colons apart from the port's.
    host = rest.substr(1, close - 1);
    if (!IsIpv6Text(host)) return ByOption(form + ": '" + host + "' is no IPv6 address");
    const std::string after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') return ByOption(form);
    if (!after.empty()) port = after.substr(1);
    if (!after.empty() && port.empty()) return ByOption(form + ": the port is missing");
  } else {
    // The last colon starts the port. An IPv6 address without brackets, such as fe80::1, is cut to
    // "fe80:" here and then refused by IsHostName for its colon.
    const size_t colon = rest.rfind(':');
    host = colon == std::string::npos ? rest : rest.substr(0, colon);
    if (colon != std::string::npos) {
      port = rest.substr(colon + 1);
      if (port.empty()) return ByOption(form + ": the port is missing");
    }
    if (host.empty()) return ByOption(form + ": the host is missing");
    if (!IsHostName(host)) {
      return ByOption(form + ": a host is a name of letters, digits, '-' and '.', or an address");
    }
  }
  if (!port.empty()) {
    const std::optional<int64_t> number = ParseWholeNumber(port, 65535);
    if (!number || *number == 0) {
      return ByOption("the port '" + port + "' of '" + text + "' is not a number from 1 to 65535");
    }
    destination.port = static_cast<uint16_t>(*number);
  }
  destination.host = host;
  return std::nullopt;
}

// `doing` is a verb phrase that has to fit after both "did not" and "cannot". partSent is true
// once writing of the stream has begun; the timed-out, closed and general messages then add the
// advice to send it all again.
Failure LinkFailure(const Destination& destination, const LinkError& error,
                    const std::string& doing, bool partSent) {
  const std::string detail = error.detail.empty() ? "" : " (" + error.detail + ")";
  const std::string seconds = [&] {
    const int ms = destination.timeoutMs;
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
      // Adding 1000 keeps the leading zeros: 50 ms gives 1050, then "050", then "05", so the text
      // reads "0.05 s".
      std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
      text += "." + fraction;
    }
    return text + " s";
  }();
  const std::string part =
      partSent ? "; part of the stream may have reached the printer: send the whole stream "
                 "again once the printer is ready"
               : "; nothing was sent";
  const std::string subject = destination.Subject();
  switch (error.fault) {
    case LinkFault::kNoHost:
      return {link_status::kNoHost,
              "the host name '" + destination.host + "' does not resolve" + detail};
    case LinkFault::kRefused:
      return {link_status::kRefused, subject +
                                         " refused the connection: nothing listens at port " +
                                         std::to_string(destination.port)};
    case LinkFault::kUnreachable:
      return {link_status::kUnreachable, "cannot reach " + subject + detail};
    case LinkFault::kTimedOut:
      return {link_status::kTimedOut, subject + " did not " + doing + " within " + seconds +
                                          " (--timeout SECONDS waits longer)" +
                                          (partSent ? part : std::string())};
    case LinkFault::kClosed:
      return {link_status::kClosed,
              subject + " closed the link" + detail + (partSent ? part : std::string())};
    case LinkFault::kNoSuchLine:
      return {link_status::kNoLine, "cannot open " + subject + detail};
    case LinkFault::kSetting:
      return {link_status::kSetting, subject + " does not take its settings" + detail};
    case LinkFault::kNone:
    case LinkFault::kFailed: break;
  }
  return {link_status::kFailed, "cannot " + doing + " with " + subject + detail +
                                    (partSent ? part : std::string())};
}

// The steady clock keeps a change of the system time from stretching or cutting a wait. The result
// is a fixed moment, so each new wait needs a new call.
platform::Deadline After(int ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

std::unique_ptr<platform::ByteLink> Open(const Destination& destination, LinkError& error) {
  switch (destination.kind) {
    case Kind::kTcp:
      return platform::ConnectTcp(destination.host, destination.port,
                                  After(destination.timeoutMs), error);
    case Kind::kSerial: return platform::OpenSerialLine(destination.path, destination.line, error);
    case Kind::kPrintQueue: return platform::OpenPrintQueue(destination.path, error);
    case Kind::kStandardOutput:
    case Kind::kPath: break;
  }
  // Both callers keep these kinds away: SendStream returns for them earlier and AskPrinterState
  // insists on TwoWay. A new kind of link needs its own case above.
  error = {LinkFault::kFailed, "no link"};
  return nullptr;
}

const char* OpenDoing(const Destination& destination) {
  return destination.kind == Kind::kTcp ? "accept a connection" : "open";
}

// Each request waits for its one-byte answer before the next is sent, because answers are matched
// to requests by order alone. Every write and every read has the full time limit to itself, so the
// whole exchange may take longer than one limit.
Result<PrinterState> Ask(const Destination& destination, platform::ByteLink& link) {
  // Bytes the printer sent before it was asked (a serial line's leftovers, an automatic
  // status) would be taken for its answers: they are read away first, without waiting.
  uint8_t stale[64];
  for (LinkError ignored; link.Read(stale, sizeof stale, After(0), ignored) > 0;) {
  }
  std::array<uint8_t, 4> answers{};
  for (uint8_t n = 1; n <= 4; ++n) {
    const std::array<uint8_t, 3> request = StatusRequest(n);
    LinkError error;
    const std::string doing = "answer the status request DLE EOT " + std::to_string(n);
    if (!link.Write(request, After(destination.timeoutMs), error)) {
      // False, since only status requests have gone out so far and no byte of the stream.
      return LinkFailure(destination, error, doing, false);
    }
    uint8_t answer = 0;
    if (link.Read(&answer, 1, After(destination.timeoutMs), error) != 1) {
      return LinkFailure(destination, error, doing, false);
    }
    if (!IsStatusByte(answer)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", answer);
      return Failure{link_status::kBadAnswer,
                     destination.Subject() + " answered DLE EOT " + std::to_string(n) + " with " +
                         hex + ", which is no ESC/POS status byte (is it an ESC/POS printer?)"};
    }
    answers[n - 1] = answer;
  }
  return ReadPrinterState(answers);
}

}  // namespace

std::string Destination::Subject() const {
  switch (kind) {
    case Kind::kTcp: {
      // An address with colons gets its brackets back, so "::1" at port 9100 reads [::1]:9100, the
      // form ParseTcp takes.
      const std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
      return "the printer at " + name + ":" + std::to_string(port);
    }
    case Kind::kSerial: return "the serial line " + path;
    case Kind::kPrintQueue: return "the print queue '" + path + "'";
    case Kind::kStandardOutput: return "standard output";
    case Kind::kPath: break;
  }
  return "'" + path + "'";
}

const char* FlowChoices() { return "none, rtscts or xonxoff"; }

Result<Destination> ParseDestination(const std::string& text, const LinkTexts& options) {
  Destination destination;
  destination.text = text;
  if (options.timeout) {
    const std::optional<int64_t> ms = ParseMilliseconds(*options.timeout);
    if (!ms || *ms < 1 || *ms > kLongestTimeoutMs) {
      return ByOption("--timeout must be a number of seconds from 0.001 to 86400, not '" +
                      *options.timeout + "'");
    }
    destination.timeoutMs = static_cast<int>(*ms);
  }
  if (options.baud) {
    const std::optional<int64_t> baud = ParseWholeNumber(*options.baud, kFastestBaud);
    if (!baud || *baud == 0) {
      return ByOption("--baud must be a whole number of baud from 1 to 4000000, not '" +
                      *options.baud + "'");
    }
    destination.line.baud = static_cast<uint32_t>(*baud);
  }
  if (options.flow) {
    if (*options.flow == "none") {
      destination.line.flow = platform::FlowControl::kNone;
    } else if (*options.flow == "rtscts") {
      destination.line.flow = platform::FlowControl::kRtsCts;
    } else if (*options.flow == "xonxoff") {
      destination.line.flow = platform::FlowControl::kXonXoff;
    } else {
      return ByOption(std::string("--flow must be ") + FlowChoices() + ", not '" +
                      *options.flow + "'");
    }
  }
  destination.checkStatus = options.checkStatus;

  // The fixed forms are tried before a path. rfind from position 0 matches at the start only, so
  // "./printer:x" falls through and is taken as a path.
  if (text == "-") {
    destination.kind = Kind::kStandardOutput;
  } else if (text.rfind(kTcpPrefix, 0) == 0) {
    destination.kind = Kind::kTcp;
    if (std::optional<Failure> refused = ParseTcp(text, destination)) return *refused;
  } else if (text.rfind(kQueuePrefix, 0) == 0) {
    destination.kind = Kind::kPrintQueue;
    destination.path = text.substr(std::string(kQueuePrefix).size());
    if (destination.path.empty()) {
      return ByOption("'" + text + "' names no print queue: printer:NAME, with the queue's name");
    }
#if !defined(_WIN32)
    return ByOption("'" + text + "' is a Windows print queue; here send to the printer's device "
                    "(such as /dev/usb/lp0), to tcp://HOST or to its serial line (./" + text +
                    " is a file of that name)");
#endif
  } else {
    destination.path = text;
    // A given speed is enough to make a path a serial line, so the --baud refusal below never
    // concerns a path.
    destination.kind =
        options.baud || platform::IsSerialLine(text) ? Kind::kSerial : Kind::kPath;
  }

  const bool serial = destination.kind == Kind::kSerial;
  if (!serial && options.baud) {
    return ByOption("--baud is for a serial line, and " + destination.Subject() + " is none");
  }
  if (!serial && options.flow) {
    return ByOption("--flow is for a serial line, and " + destination.Subject() +
                    " is none (--baud N makes a path a serial line)");
  }
  if (options.checkStatus && !destination.TwoWay()) {
    return ByOption("--check-status asks the printer, which needs tcp://HOST or a serial line, "
                    "and " + destination.Subject() + " does not answer");
  }
  return destination;
}

std::optional<Failure> SendStream(const Destination& destination,
                                  std::span<const uint8_t> bytes) {
  if (destination.kind == Kind::kStandardOutput) {
    return Failure{Status::CreateError, "standard output is written by the front end"};
  }
  if (destination.kind == Kind::kPath) {
    return WriteOutput(PathFromUtf8(destination.path).c_str(), bytes, destination.path);
  }
  LinkError error;
  std::unique_ptr<platform::ByteLink> link = Open(destination, error);
  if (!link) return LinkFailure(destination, error, OpenDoing(destination), false);
  // A failed exchange and a printer that cannot print both end the call here, before any of the
  // stream is written.
  if (destination.checkStatus) {
    const Result<PrinterState> state = Ask(destination, *link);
    if (!state) return state.failure();
    if (!state->CanPrint()) {
      return Failure{link_status::kNotReady, destination.Subject() + " cannot print now (" +
                                                 WhyNotReady(*state) + "); nothing was sent"};
    }
  }
  // A stream of 2500 bytes goes out as 1024, 1024 and 452; an empty one skips the loop and goes
  // straight to Finish.
  for (size_t done = 0; done < bytes.size();) {
    const size_t chunk = std::min(kWriteChunk, bytes.size() - done);
    if (!link->Write(bytes.subspan(done, chunk), After(destination.timeoutMs), error)) {
      // True even for the first chunk, as a failed write does not tell how many of its bytes had
      // already left.
      return LinkFailure(destination, error, "take the stream", true);
    }
    done += chunk;
  }
  // Accepted chunks alone are no success: the stream counts as sent once Finish succeeds too,
  // under a deadline of its own.
  if (!link->Finish(After(destination.timeoutMs), error)) {
    return LinkFailure(destination, error, "take the whole stream", true);
  }
  return std::nullopt;
}

Result<PrinterState> AskPrinterState(const Destination& destination) {
  // ParseDestination makes this test only when checkStatus is set, so a destination parsed without
  // it can still arrive here unable to answer.
  if (!destination.TwoWay()) {
    return ByOption("the status is asked of tcp://HOST or a serial line, and " +
                    destination.Subject() + " does not answer");
  }
  LinkError error;
  std::unique_ptr<platform::ByteLink> link = Open(destination, error);
  if (!link) return LinkFailure(destination, error, OpenDoing(destination), false);
  return Ask(destination, *link);
}

}  // namespace dedovezir::host
