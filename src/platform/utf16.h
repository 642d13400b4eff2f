// UTF-8 and UTF-16 text: the one conversion each way that the library, the logoimg tool, the
// tests and the Windows host program all use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dedovezir::platform {

// UTF-8 form of a zero-terminated UTF-16 string; nothing for an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(const char16_t* text);

// True when a zero-terminated UTF-16 string has no unpaired surrogate.
bool IsWellFormedUtf16(const char16_t* text);

// UTF-16 form of UTF-8 text, in any 16-bit code unit type (char16_t, or wchar_t for a Windows
// host). Kept in the header so that a program that loads the library instead of linking it can
// use it too. Bytes that are not well-formed UTF-8 still give some code units; nothing past
// the text is read.
template <class Unit = char16_t>
std::basic_string<Unit> Utf8ToUtf16(std::string_view utf8) {
  std::basic_string<Unit> out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    uint32_t code = lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra > 0) code = lead & (0x3Fu >> extra);
    for (++i; extra > 0 && i < utf8.size(); --extra, ++i) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<Unit>(0xD800 + (code >> 10));
      out += static_cast<Unit>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<Unit>(code);
    }
  }
  return out;
}

}  // namespace dedovezir::platform
