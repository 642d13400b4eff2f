// Command-line arguments as UTF-8 text: the library takes paths as UTF-16, and bytes that are
// not UTF-8 would name some other file.
#pragma once

#include <string>
#include <string_view>

namespace logoimg {

// True for well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates,
// nothing beyond U+10FFFF.
bool IsWellFormedUtf8(std::string_view text);

// The text with every byte outside printable ASCII written as \xNN, for a message.
std::string Escaped(std::string_view text);

}  // namespace logoimg
