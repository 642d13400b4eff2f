/*
 * Listens on a loopback port while a background thread serves one connection, collecting its bytes
 * and replying to status requests. A pipe carries the destructor's stop signal to that thread,
 * which polls it beside each socket. Only the thread touches received_ until it is joined, so no
 * lock guards it. With neverAccept there is no thread, just a socket occupying the queue.
 */
#include "support/fake_printer.h"

#if !defined(_WIN32)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace dedovezir::test {

namespace {

// Nothing in these tests waits this long unless something is broken.
constexpr int kLimitMs = 30000;

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int Listen(int backlog, uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, backlog) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

FakePrinter::FakePrinter(FakePrinterPlan plan) : plan_(std::move(plan)) {
  listener_ = Listen(plan_.neverAccept ? 0 : 1, port_);
  if (::pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
  if (plan_.neverAccept) {
    // The one pending connection a backlog of 0 holds: the next connect is not answered.
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port_);
    (void)::connect(filler_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return;
  }
  // Started last, so that listener_ and stop_ are set before Serve reads them.
  thread_ = std::thread([this] { Serve(); });
}

FakePrinter::~FakePrinter() {
  // The byte is never read, so the pipe stays readable and the thread's next poll ends it. The
  // join precedes the closing because the thread still uses these descriptors.
  if (stop_[1] >= 0) (void)!::write(stop_[1], "x", 1);
  if (thread_.joinable()) thread_.join();
  for (const int fd : {listener_, filler_, stop_[0], stop_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

std::string FakePrinter::Url() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

Bytes FakePrinter::Received() {
  // No stop is sent: the thread ends by itself, for instance when the peer closes or closeAfter is
  // reached.
  if (thread_.joinable()) thread_.join();
  return received_;
}

void FakePrinter::Serve() {
  pollfd waiting[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
  if (::poll(waiting, 2, kLimitMs) <= 0 || (waiting[1].revents & POLLIN) != 0) return;
  const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (connection < 0) return;
  size_t asked = 0;  // bytes of received_ already looked through for requests
  for (;;) {
    pollfd reading[2] = {{connection, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(reading, 2, kLimitMs) <= 0 || (reading[1].revents & POLLIN) != 0) break;
    uint8_t buffer[4096];
    size_t want = sizeof buffer;
    // The difference stays above 0 because the loop ends at the limit; with closeAfter 5000, a
    // full first read of 4096 leaves at most 904 for the next.
    if (plan_.closeAfter > 0) want = std::min(want, plan_.closeAfter - received_.size());
    const ssize_t n = ::recv(connection, buffer, want, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received_.insert(received_.end(), buffer, buffer + n);
    if (plan_.closeAfter > 0 && received_.size() >= plan_.closeAfter) break;
    // DLE EOT n answered as the plan says; a request split across reads is seen whole.
    for (; asked + 3 <= received_.size(); ++asked) {
      // Bytes 10 04 02 send statusAnswers[1]. The last two bytes stay unscanned, so a request cut
      // there is completed by the next read.
      const uint8_t n4 = received_[asked + 2];
      if (received_[asked] == 0x10 && received_[asked + 1] == 0x04 && n4 >= 1 && n4 <= 4 &&
          plan_.statusAnswers.size() >= n4) {
        (void)!::send(connection, &plan_.statusAnswers[n4 - 1], 1, MSG_NOSIGNAL);
      }
    }
  }
  ::close(connection);
}

uint16_t ClosedPort() {
  uint16_t port = 0;
  // The kernel picks a free port, and closing the socket leaves it without a listener; the result
  // is 0 if listening failed.
  const int fd = Listen(1, port);
  if (fd >= 0) ::close(fd);
  return port;
}

}  // namespace dedovezir::test

#endif
