/*
 * Blocks a link's caller in poll() on one descriptor.
 */
#include "platform/link_wait_posix.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

namespace dedovezir::platform {

bool WaitForEvents(int fd, short events, Deadline deadline, LinkError& error) {
  for (;;) {
    pollfd entry{fd, events, 0};
    // Computed anew each round, so signals cannot stretch the wait; past the deadline it is 0, a
    // single look without blocking.
    const int ready = ::poll(&entry, 1, RemainingMs(deadline));
    if (ready > 0) return true;
    if (ready == 0) {
      error = {LinkFault::kTimedOut, ""};
      return false;
    }
    if (errno != EINTR) {
      error = {LinkFault::kFailed, std::strerror(errno)};
      return false;
    }
  }
}

}  // namespace dedovezir::platform
