/*
 * Looks up a message, trims its end and falls back to the number.
 */
#include "platform/link_words_win32.h"

namespace dedovezir::platform {

std::string SystemWords(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string words = length > 0 && text != nullptr ? std::string(text, length) : std::string();
  // The system allocated this buffer, so it is released here, once words holds a copy.
  if (text != nullptr) LocalFree(text);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) {
    words.pop_back();
  }
  // Also true when trimming left nothing.
  if (words.empty()) {
    words = "Windows error ";
    words += std::to_string(code);
  }
  return words;
}

}  // namespace dedovezir::platform
