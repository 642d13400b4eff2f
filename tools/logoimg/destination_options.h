// Where a printer stream goes: the options of the link (--timeout, --baud, --flow,
// --check-status) that every command writing a printer stream takes, their help, and the
// `status` command, which asks an ESC/POS printer how it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "host/destinations.h"

namespace logoimg {

// `known` with the link options that take a value (--timeout, --baud, --flow) and, for a
// command whose printer answers in ESC/POS (`asks`), the flag --check-status.
std::vector<std::string> WithDestinationOptions(std::vector<std::string> known,
                                                bool asks = true);

// The link options as the host takes them.
host::LinkTexts LinkOptions(const Options& options);

// Whether any link option is given (they are for printer streams only).
std::optional<std::string> GivenLinkOption(const Options& options);

// What DST may be, and the link options, for a command's help (its option column
// `labelWidth` wide); --check-status where the command `asks`.
std::string DestinationHelp(size_t labelWidth, bool asks = true);

}  // namespace logoimg
