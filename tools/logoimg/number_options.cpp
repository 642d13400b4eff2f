/*
 * Turns the text stored for a command-line option into a number within bounds, with RangeMessage
 * wording the refusals of a given value. The required reader runs the optional one and then adds
 * its own error for an absent option.
 */
#include "number_options.h"

#include <charconv>

namespace logoimg {

std::string RangeMessage(const char* name, int64_t min, int64_t max) {
  return std::string("--") + name + " must be from " + std::to_string(min) + " to " +
         std::to_string(max);
}

bool ReadNumberOption(const Options& options, const char* name, int64_t min, int64_t max,
                      std::optional<int64_t>& value, std::string& error) {
  const auto it = options.values.find(name);
  if (it == options.values.end()) return true;
  const std::string& text = it->second;
  int64_t number = 0;
  // Parsing stops at the first unusable character, so the end check refuses "12px" although 12 was
  // read; overflow comes back as a problem.
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || problem != std::errc() || end != text.data() + text.size() ||
      number < min || number > max) {
    error = RangeMessage(name, min, max);
    return false;
  }
  value = number;
  return true;
}

bool ReadRequiredNumberOption(const Options& options, const char* name, int64_t min, int64_t max,
                              int64_t& value, std::string& error) {
  std::optional<int64_t> given;
  if (!ReadNumberOption(options, name, min, max, given, error)) return false;
  if (!given) {
    error = "--" + std::string(name) + " is required (from " + std::to_string(min) + " to " +
            std::to_string(max) + ")";
    return false;
  }
  value = *given;
  return true;
}

}  // namespace logoimg
