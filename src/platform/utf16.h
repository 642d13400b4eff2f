#pragma once

#include <optional>
#include <string>

#include "platform/path_char.h"

namespace dedovezir::platform {

// UTF-8 form of a zero-terminated UTF-16 string; nothing for an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(const char16_t* text);

}  // namespace dedovezir::platform
