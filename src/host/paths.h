// Paths and arguments as the front ends hold them (UTF-8 text) and as the library takes paths
// (UTF-16 code units, host/files.h). Windows hands a program its arguments in UTF-16 too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/path_char.h"

namespace dedovezir::host {

// The UTF-16 form of a UTF-8 path. Bytes that are not well-formed UTF-8 still give some code
// units; a front end checks its text first where that matters.
std::basic_string<PathChar> PathFromUtf8(std::string_view utf8);

// The UTF-8 form of a zero-terminated UTF-16 string; nothing for an unpaired surrogate.
std::optional<std::string> Utf8FromUtf16(const char16_t* text);

}  // namespace dedovezir::host
