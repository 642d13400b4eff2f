// Serial lines on POSIX: a terminal device in raw mode (termios), 8N1, its speed and flow
// control as asked; opened without waiting for a carrier and without becoming the process's
// controlling terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/link_wait_posix.h"
#include "platform/printer_link.h"

namespace dedovezir::platform {

namespace {

struct Speed {
  uint32_t baud;
  speed_t code;
};

constexpr Speed kSpeeds[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},
#if defined(B57600)
    {57600, B57600},
#endif
#if defined(B115200)
    {115200, B115200},
#endif
#if defined(B230400)
    {230400, B230400},
#endif
#if defined(B460800)
    {460800, B460800},
#endif
#if defined(B921600)
    {921600, B921600},
#endif
};

const Speed* SpeedOf(uint32_t baud) {
  for (const Speed& speed : kSpeeds) {
    if (speed.baud == baud) return &speed;
  }
  return nullptr;
}

std::string SpeedList() {
  std::string list;
  for (const Speed& speed : kSpeeds) {
    if (!list.empty()) list += ", ";
    list += std::to_string(speed.baud);
  }
  return list;
}

LinkError SystemError(LinkFault fault) { return {fault, std::strerror(errno)}; }

class SerialLine final : public ByteLink {
 public:
  explicit SerialLine(int fd) : fd_(fd) {}
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;
  // After a failure the bytes still queued are dropped, so that closing does not wait for a
  // printer that holds the line (the system would wait up to its closing time).
  ~SerialLine() override {
    if (failed_) ::tcflush(fd_, TCOFLUSH);
    ::close(fd_);
  }

  bool Write(std::span<const uint8_t> bytes, Deadline deadline, LinkError& error) override {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        error = SystemError(errno == EIO ? LinkFault::kClosed : LinkFault::kFailed);
        failed_ = true;
        return false;
      }
      // A printer that holds the line (CTS low, XOFF) is waited for until the deadline.
      if (!WaitForEvents(fd_, POLLOUT, deadline, error)) {
        failed_ = true;
        return false;
      }
    }
    return true;
  }

  int64_t Read(uint8_t* buffer, size_t size, Deadline deadline, LinkError& error) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n > 0) return n;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        error = SystemError(errno == EIO ? LinkFault::kClosed : LinkFault::kFailed);
        return -1;
      }
      if (!WaitForEvents(fd_, POLLIN, deadline, error)) return -1;
    }
  }

  // The stream has left when the line's output queue is empty; a printer that holds the line
  // past the deadline has not taken it all.
  bool Finish(Deadline deadline, LinkError& error) override {
#if defined(TIOCOUTQ)
    for (;;) {
      int queued = 0;
      if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return true;
      if (RemainingMs(deadline) == 0) {
        error = {LinkFault::kTimedOut, ""};
        failed_ = true;
        return false;
      }
      ::poll(nullptr, 0, 5);
    }
#else
    (void)deadline;
    (void)error;
    return true;
#endif
  }

 private:
  int fd_;
  bool failed_ = false;
};

}  // namespace

bool IsSerialLine(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool line = ::isatty(fd) == 1;
  ::close(fd);
  return line;
}

std::unique_ptr<ByteLink> OpenSerialLine(const std::string& path, const LineSettings& settings,
                                         LinkError& error) {
  const Speed* speed = nullptr;
  if (settings.baud) {
    speed = SpeedOf(*settings.baud);
    if (speed == nullptr) {
      error = {LinkFault::kSetting,
               "this system sets no speed of " + std::to_string(*settings.baud) +
                   " baud (it sets " + SpeedList() + ")"};
      return nullptr;
    }
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError(errno == ENOENT || errno == ENXIO || errno == ENODEV
                            ? LinkFault::kNoSuchLine
                            : LinkFault::kFailed);
    return nullptr;
  }
  auto line = std::make_unique<SerialLine>(fd);
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0) {
    error = {LinkFault::kSetting, "it is no serial line (" + std::string(std::strerror(errno)) +
                                      ")"};
    return nullptr;
  }
  ::cfmakeraw(&mode);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
  mode.c_cflag |= CS8 | CLOCAL | CREAD;
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
#if defined(CRTSCTS)
  mode.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
#endif
  switch (settings.flow) {
    case FlowControl::kNone: break;
    case FlowControl::kRtsCts:
#if defined(CRTSCTS)
      mode.c_cflag |= CRTSCTS;
      break;
#else
      error = {LinkFault::kSetting, "this system has no RTS/CTS flow control"};
      return nullptr;
#endif
    case FlowControl::kXonXoff:
      mode.c_iflag |= IXON | IXOFF;
      mode.c_cc[VSTART] = 0x11;
      mode.c_cc[VSTOP] = 0x13;
      break;
  }
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  if (speed != nullptr &&
      (::cfsetispeed(&mode, speed->code) != 0 || ::cfsetospeed(&mode, speed->code) != 0)) {
    error = SystemError(LinkFault::kSetting);
    return nullptr;
  }
  if (::tcsetattr(fd, TCSANOW, &mode) != 0) {
    error = SystemError(LinkFault::kSetting);
    return nullptr;
  }
  // tcsetattr succeeds when any one of the settings is taken: read them back.
  termios taken{};
  if (::tcgetattr(fd, &taken) != 0 ||
      (speed != nullptr && ::cfgetospeed(&taken) != speed->code) ||
      (taken.c_cflag & CSIZE) != CS8 ||
#if defined(CRTSCTS)
      ((taken.c_cflag & CRTSCTS) != 0) != (settings.flow == FlowControl::kRtsCts) ||
#endif
      ((taken.c_iflag & IXON) != 0) != (settings.flow == FlowControl::kXonXoff)) {
    error = {LinkFault::kSetting, "the line did not take the settings"};
    return nullptr;
  }
  return line;
}

}  // namespace dedovezir::platform
