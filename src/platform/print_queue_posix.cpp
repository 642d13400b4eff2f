// Print queues by name are the Windows spooler's; here a printer is a device, a TCP address
// or a serial line.
#include "platform/printer_link.h"

namespace dedovezir::platform {

std::unique_ptr<ByteLink> OpenPrintQueue(const std::string&, LinkError& error) {
  error = {LinkFault::kNoSuchLine, "print queues are named on Windows only"};
  return nullptr;
}

}  // namespace dedovezir::platform
