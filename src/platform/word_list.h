// Names in a sentence, "a, b or c", for the messages and help texts that list choices.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

namespace dedovezir::platform {

// `names` (strings or C strings) joined by commas, the last two by `last`.
template <typename Names>
std::string JoinedWords(const Names& names, std::string_view last = " or ") {
  std::string list;
  const size_t count = std::size(names);
  size_t i = 0;
  for (const auto& name : names) {
    if (i > 0) list += i + 1 == count ? last : std::string_view(", ");
    list += name;
    ++i;
  }
  return list;
}

}  // namespace dedovezir::platform
