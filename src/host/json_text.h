// JSON text for the descriptions the host layer gives Python and JavaScript: strings, numbers,
// flags, objects built field by field and lists of rows. The tables hold plain ASCII; quotes
// and backslashes are escaped all the same. Built by appending, never by adding strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace dedovezir::host {

inline std::string JsonQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

inline std::string JsonNumber(int64_t value) { return std::to_string(value); }
inline std::string JsonFlag(bool value) { return value ? "true" : "false"; }

// An object built field by field, each value already JSON.
class JsonObject {
 public:
  JsonObject& Add(const char* name, const std::string& value) {
    text_ += text_.size() > 1 ? "," : "";
    text_ += JsonQuoted(name);
    text_ += ':';
    text_ += value;
    return *this;
  }
  std::string Close() {
    text_ += '}';
    return std::move(text_);
  }

 private:
  std::string text_ = "{";
};

// A list of `write(row)` for every row.
template <typename Rows, typename Write>
std::string JsonList(const Rows& rows, Write write) {
  std::string out = "[";
  for (const auto& row : rows) {
    if (out.size() > 1) out += ',';
    out += write(row);
  }
  out += ']';
  return out;
}

// A list of strings.
template <typename Names>
std::string JsonNames(const Names& names) {
  return JsonList(names, [](const auto& name) { return JsonQuoted(name); });
}

}  // namespace dedovezir::host
