/*
 * Both directions delegate to the platform's converters; PathChar as template argument picks the
 * code unit type.
 */
#include "host/paths.h"

#include "platform/utf16.h"

namespace dedovezir::host {

std::basic_string<PathChar> PathFromUtf8(std::string_view utf8) {
  return platform::Utf8ToUtf16<PathChar>(utf8);
}

std::optional<std::string> Utf8FromUtf16(const char16_t* text) {
  return platform::Utf16ToUtf8(text);
}

}  // namespace dedovezir::host
