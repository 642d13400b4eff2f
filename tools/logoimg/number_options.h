// Whole-number options of the logoimg commands, and the one way a value outside an option's
// range is reported: "--width must be from 1 to 2147483647".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli.h"

namespace logoimg {

// "--NAME must be from MIN to MAX".
std::string RangeMessage(const char* name, int64_t min, int64_t max);

// The value of --NAME when it is given. False, with `error` set to the range message, when it
// is given and is not a decimal whole number from `min` to `max`.
bool ReadNumberOption(const Options& options, const char* name, int64_t min, int64_t max,
                      std::optional<int64_t>& value, std::string& error);

// The same for an option the command cannot do without: absent is an error too.
bool ReadRequiredNumberOption(const Options& options, const char* name, int64_t min, int64_t max,
                              int64_t& value, std::string& error);

}  // namespace logoimg
