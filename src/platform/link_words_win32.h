// A Windows error code in the system's words, as the links to printers report it.
#pragma once

#include <windows.h>

#include <string>

namespace dedovezir::platform {

// The system's message for `code` without its line break and full stop, or "Windows error N"
// where the system has none.
std::string SystemWords(DWORD code);

}  // namespace dedovezir::platform
