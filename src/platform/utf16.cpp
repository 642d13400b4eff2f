/*
 * Checks surrogate pairs in zero-terminated UTF-16 and converts it to UTF-8. The conversion runs
 * the check first, so its own loop can take the unit after a high surrogate without testing it.
 */
#include "platform/utf16.h"

namespace dedovezir::platform {

bool IsWellFormedUtf16(const char16_t* text) {
  for (const char16_t* p = text; *p != 0; ++p) {
    if (*p >= 0xD800 && *p <= 0xDBFF) {
      // At the end of the text p[1] is the terminator, which fails this range, so nothing past it
      // is read.
      if (p[1] < 0xDC00 || p[1] > 0xDFFF) return false;
      ++p;
    } else if (*p >= 0xDC00 && *p <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> Utf16ToUtf8(const char16_t* text) {
  if (!IsWellFormedUtf16(text)) return std::nullopt;
  std::string out;
  for (const char16_t* p = text; *p != 0; ++p) {
    uint32_t code = *p;
    if (code >= 0xD800 && code <= 0xDBFF) {  // a high surrogate, followed by its low one
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written
      // below as F0 9F 98 80.
      code = 0x10000 + ((code - 0xD800) << 10) + (p[1] - 0xDC00u);
      ++p;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace dedovezir::platform
