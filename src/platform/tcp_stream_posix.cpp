// TCP connections on POSIX: a non-blocking socket, so that connecting, writing and reading
// each wait in poll() no longer than the deadline.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/link_wait_posix.h"
#include "platform/printer_link.h"

#if defined(__linux__)
#include <linux/sockios.h>
#endif

namespace dedovezir::platform {

namespace {

// How long the end of a stream waits for the printer to close its side, which shows whether
// it took every byte (a reset) or not; a printer that keeps the connection open is left then.
constexpr int kFinishWaitMs = 1000;

#if defined(MSG_NOSIGNAL)
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

LinkError ErrorOf(int code) {
  LinkError error;
  error.detail = std::strerror(code);
  switch (code) {
    case ECONNREFUSED: error.fault = LinkFault::kRefused; break;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
#if defined(EHOSTDOWN)
    case EHOSTDOWN:
#endif
      error.fault = LinkFault::kUnreachable;
      break;
    case ETIMEDOUT: error.fault = LinkFault::kTimedOut; break;
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
      error.fault = LinkFault::kClosed;
      break;
    default: error.fault = LinkFault::kFailed; break;
  }
  return error;
}

LinkError TimedOut() { return {LinkFault::kTimedOut, ""}; }

int PendingError(int fd) {
  int code = 0;
  socklen_t length = sizeof code;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length) != 0) return errno;
  return code;
}

class TcpStream final : public ByteLink {
 public:
  explicit TcpStream(int fd) : fd_(fd) {}
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;
  ~TcpStream() override { ::close(fd_); }

  bool Write(std::span<const uint8_t> bytes, Deadline deadline, LinkError& error) override {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, kSendFlags);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        error = ErrorOf(errno);
        return false;
      }
      if (!WaitForEvents(fd_, POLLOUT, deadline, error)) return false;
    }
    return true;
  }

  int64_t Read(uint8_t* buffer, size_t size, Deadline deadline, LinkError& error) override {
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, size, 0);
      if (n > 0) return n;
      if (n == 0) {
        error = {LinkFault::kClosed, "the connection was closed"};
        return -1;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        error = ErrorOf(errno);
        return -1;
      }
      if (!WaitForEvents(fd_, POLLIN, deadline, error)) return -1;
    }
  }

  bool Finish(Deadline deadline, LinkError& error) override {
#if defined(SIOCOUTQ)
    // Every byte acknowledged by the printer before the deadline: a printer that stops taking
    // bytes (a full buffer, out of paper) is a time-out, not a silent loss.
    for (int unsent = 1; unsent > 0;) {
      if (::ioctl(fd_, SIOCOUTQ, &unsent) != 0) break;
      if (unsent == 0) break;
      if (const int code = PendingError(fd_); code != 0) {
        error = ErrorOf(code);
        return false;
      }
      if (RemainingMs(deadline) == 0) {
        error = TimedOut();
        return false;
      }
      ::poll(nullptr, 0, 5);
    }
#endif
    ::shutdown(fd_, SHUT_WR);
    // A printer that closed before it read everything resets the connection; one that read
    // everything closes it or keeps it open. Bytes it sends back (a status) are dropped.
    const Deadline wait = std::min(deadline, std::chrono::steady_clock::now() +
                                                 std::chrono::milliseconds(kFinishWaitMs));
    uint8_t scrap[512];
    for (;;) {
      pollfd entry{fd_, POLLIN, 0};
      const int ready = ::poll(&entry, 1, RemainingMs(wait));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return true;
      const ssize_t n = ::recv(fd_, scrap, sizeof scrap, 0);
      if (n == 0) return true;
      if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        error = ErrorOf(errno);
        return false;
      }
    }
  }

 private:
  int fd_;
};

// One address tried: the connected socket, or -1 with `error`.
int ConnectTo(const addrinfo& address, Deadline deadline, LinkError& error) {
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                          address.ai_protocol);
  if (fd < 0) {
    error = ErrorOf(errno);
    return -1;
  }
  // A stream is written in one go; waiting to fill segments only delays its end.
  const int on = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
#if defined(SO_NOSIGPIPE)
  (void)::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
  // Interrupted, the connection goes on being made, as one in progress does.
  const int result = ::connect(fd, address.ai_addr, address.ai_addrlen);
  if (result != 0 && errno != EINPROGRESS && errno != EINTR) {
    error = ErrorOf(errno);
    ::close(fd);
    return -1;
  }
  if (result != 0) {
    if (!WaitForEvents(fd, POLLOUT, deadline, error)) {
      ::close(fd);
      return -1;
    }
    if (const int code = PendingError(fd); code != 0) {
      error = ErrorOf(code);
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

}  // namespace

std::unique_ptr<ByteLink> ConnectTcp(const std::string& host, uint16_t port, Deadline deadline,
                                     LinkError& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int resolved = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (resolved != 0) {
    const bool noName = resolved == EAI_NONAME
#if defined(EAI_NODATA) && EAI_NODATA != EAI_NONAME
                        || resolved == EAI_NODATA
#endif
                        || resolved == EAI_FAIL || resolved == EAI_AGAIN;
    error = {noName ? LinkFault::kNoHost : LinkFault::kFailed,
             resolved == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(resolved)};
    return nullptr;
  }
  // The first address's failure is the one reported, unless a later one gets further.
  LinkError first;
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    LinkError tried;
    const int fd = ConnectTo(*address, deadline, tried);
    if (fd >= 0) {
      ::freeaddrinfo(found);
      return std::make_unique<TcpStream>(fd);
    }
    if (first.fault == LinkFault::kNone || first.fault == LinkFault::kFailed) first = tried;
    if (tried.fault == LinkFault::kTimedOut) break;
  }
  ::freeaddrinfo(found);
  error = first.fault == LinkFault::kNone ? LinkError{LinkFault::kNoHost, ""} : first;
  return nullptr;
}

}  // namespace dedovezir::platform
