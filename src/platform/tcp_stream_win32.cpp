// TCP connections on Windows (Winsock): a non-blocking socket, so that connecting, writing and
// reading each wait in select() no longer than the deadline.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <string>

#include "platform/printer_link.h"

namespace dedovezir::platform {

namespace {

// As on POSIX: how long the end of a stream waits for the printer to close its side.
constexpr int kFinishWaitMs = 1000;

// Winsock is started once for the process and stays started.
bool Started() {
  // A static local is initialised once even when several threads arrive together. A failed start
  // is remembered too, so later calls return false without trying again.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// The fault chosen here also steers ConnectTcp: kTimedOut ends its tries, and kFailed gives way to
// a later address's error.
LinkError ErrorOf(int code) {
  LinkError error;
  error.detail = "Windows Sockets error " + std::to_string(code);
  switch (code) {
    case WSAECONNREFUSED: error.fault = LinkFault::kRefused; break;
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAENETDOWN:
    case WSAEHOSTDOWN:
      error.fault = LinkFault::kUnreachable;
      break;
    case WSAETIMEDOUT: error.fault = LinkFault::kTimedOut; break;
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAESHUTDOWN:
      error.fault = LinkFault::kClosed;
      break;
    default: error.fault = LinkFault::kFailed; break;
  }
  return error;
}

// Waits until `socket` can be written (or read) before the deadline; an error on a connect
// shows as an exception.
bool WaitFor(SOCKET socket, bool write, Deadline deadline, LinkError& error) {
  // `failed` is watched in both directions because Winsock reports a failed connect there and not
  // as writable. True therefore means only that something happened; the caller's next send, recv
  // or PendingError tells what.
  fd_set ready, failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(socket, &ready);
  FD_SET(socket, &failed);
  const int ms = RemainingMs(deadline);
  // Whole seconds and the rest in microseconds: 1500 ms gives 1 s and 500000 us. With 0 ms left,
  // select() checks once and returns at once.
  timeval wait{ms / 1000, (ms % 1000) * 1000};
  const int n = ::select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &wait);
  if (n > 0) return true;
  error = n == 0 ? LinkError{LinkFault::kTimedOut, ""} : ErrorOf(WSAGetLastError());
  return false;
}

// The outcome of a connect that went on in the background: 0 when it succeeded, otherwise its
// error, or that of getsockopt itself.
int PendingError(SOCKET socket) {
  int code = 0;
  int length = sizeof code;
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &length) != 0) {
    return WSAGetLastError();
  }
  return code;
}

// Owns a connected, non-blocking socket and closes it when destroyed. Write and Read try the call
// first and wait only on WSAEWOULDBLOCK, so the deadline counts only when the socket is not ready.
class TcpStream final : public ByteLink {
 public:
  explicit TcpStream(SOCKET socket) : socket_(socket) {}
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;
  ~TcpStream() override { ::closesocket(socket_); }

  bool Write(std::span<const uint8_t> bytes, Deadline deadline, LinkError& error) override {
    size_t done = 0;
    while (done < bytes.size()) {
      // Winsock takes an int length; the 1 MiB cap keeps the cast in range, and the loop sends the
      // rest.
      const int size = static_cast<int>(std::min<size_t>(bytes.size() - done, 1 << 20));
      const int n = ::send(socket_, reinterpret_cast<const char*>(bytes.data() + done), size, 0);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      const int code = WSAGetLastError();
      if (code != WSAEWOULDBLOCK) {
        error = ErrorOf(code);
        return false;
      }
      if (!WaitFor(socket_, true, deadline, error)) return false;
    }
    return true;
  }

  int64_t Read(uint8_t* buffer, size_t size, Deadline deadline, LinkError& error) override {
    for (;;) {
      const int n = ::recv(socket_, reinterpret_cast<char*>(buffer),
                           static_cast<int>(std::min<size_t>(size, 1 << 20)), 0);
      if (n > 0) return n;
      // Zero is the other side's orderly close, reported as kClosed with -1, so a caller never
      // gets 0 as a count.
      if (n == 0) {
        error = {LinkFault::kClosed, "the connection was closed"};
        return -1;
      }
      const int code = WSAGetLastError();
      if (code != WSAEWOULDBLOCK) {
        error = ErrorOf(code);
        return -1;
      }
      if (!WaitFor(socket_, false, deadline, error)) return -1;
    }
  }

  // Ends the sending side, then reads until the printer closes (true), the wait runs out (true) or
  // the connection fails (false). True means that no failure was seen in that time, not that the
  // printer confirmed the bytes.
  bool Finish(Deadline deadline, LinkError& error) override {
    ::shutdown(socket_, SD_SEND);
    // The earlier of the two moments: a deadline 5 s away waits 1 s, one 300 ms away waits 300 ms.
    // It is fixed before the loop, so bytes sent back do not start it anew.
    const Deadline wait = std::min(deadline, std::chrono::steady_clock::now() +
                                                 std::chrono::milliseconds(kFinishWaitMs));
    char scrap[512];
    for (;;) {
      LinkError ignored;
      // A printer that stays silent and keeps the connection open is no failure, so the wait's own
      // error is dropped.
      if (!WaitFor(socket_, false, wait, ignored)) return true;
      const int n = ::recv(socket_, scrap, sizeof scrap, 0);
      if (n == 0) return true;
      if (n < 0) {
        const int code = WSAGetLastError();
        if (code == WSAEWOULDBLOCK) continue;
        error = ErrorOf(code);
        return false;
      }
    }
  }

 private:
  SOCKET socket_;
};

// Returns a connected socket that the caller must close, or INVALID_SOCKET with `error` set and
// the socket already closed.
SOCKET ConnectTo(const addrinfo& address, Deadline deadline, LinkError& error) {
  const SOCKET socket = ::socket(address.ai_family, address.ai_socktype, address.ai_protocol);
  if (socket == INVALID_SOCKET) {
    error = ErrorOf(WSAGetLastError());
    return INVALID_SOCKET;
  }
  // Must come before connect(), which would otherwise block for the system's own time and not the
  // deadline's.
  u_long nonBlocking = 1;
  const BOOL on = TRUE;
  ::ioctlsocket(socket, FIONBIO, &nonBlocking);
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  if (::connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
    const int code = WSAGetLastError();
    if (code != WSAEWOULDBLOCK) {
      error = ErrorOf(code);
      ::closesocket(socket);
      return INVALID_SOCKET;
    }
    if (!WaitFor(socket, true, deadline, error)) {
      ::closesocket(socket);
      return INVALID_SOCKET;
    }
    // A refused connection also ends the wait with true, through the exception set; only the
    // pending error tells it from a made one.
    if (const int pending = PendingError(socket); pending != 0) {
      error = ErrorOf(pending);
      ::closesocket(socket);
      return INVALID_SOCKET;
    }
  }
  return socket;
}

}  // namespace

std::unique_ptr<ByteLink> ConnectTcp(const std::string& host, uint16_t port, Deadline deadline,
                                     LinkError& error) {
  if (!Started()) {
    error = {LinkFault::kFailed, "Windows Sockets did not start"};
    return nullptr;
  }
  addrinfo hints{};
  // Both IPv4 and IPv6 addresses are wanted, tried below in the order the resolver gives them.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int resolved = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (resolved != 0) {
    const bool noName = resolved == WSAHOST_NOT_FOUND || resolved == WSANO_DATA ||
                        resolved == WSATRY_AGAIN || resolved == WSANO_RECOVERY;
    error = {noName ? LinkFault::kNoHost : LinkFault::kFailed,
             "Windows Sockets error " + std::to_string(resolved)};
    return nullptr;
  }
  LinkError first;
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    LinkError tried;
    const SOCKET socket = ConnectTo(*address, deadline, tried);
    if (socket != INVALID_SOCKET) {
      ::freeaddrinfo(found);
      return std::make_unique<TcpStream>(socket);
    }
    // An empty or general failure is replaced, a specific one stays: kFailed, kRefused,
    // kUnreachable in turn reports kRefused.
    if (first.fault == LinkFault::kNone || first.fault == LinkFault::kFailed) first = tried;
    // All addresses share one deadline, so after a time-out there is normally no time left for the
    // next.
    if (tried.fault == LinkFault::kTimedOut) break;
  }
  ::freeaddrinfo(found);
  error = first.fault == LinkFault::kNone ? LinkError{LinkFault::kNoHost, ""} : first;
  return nullptr;
}

}  // namespace dedovezir::platform
