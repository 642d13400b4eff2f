// A link's wait on a POSIX descriptor: poll() until the deadline, again after a signal.
#pragma once

#include "platform/printer_link.h"

namespace dedovezir::platform {

// Waits for `events` (POLLIN, POLLOUT) on `fd` until the deadline: true when they came (or an
// error to read); false with kTimedOut, or kFailed and the system's words when poll() fails.
bool WaitForEvents(int fd, short events, Deadline deadline, LinkError& error);

}  // namespace dedovezir::platform
