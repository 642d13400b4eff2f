// The printer options that `logo --printer` and `encode` share. printer_commands.cpp also
// holds the two commands that write nothing but printer streams, `encode` and `nv-print`.
#pragma once

#include <optional>

#include "cli.h"
#include "host/vocabulary.h"

namespace logoimg {

// --printer and --key through the host's rules: nothing when --printer is not given (a --key
// alone is refused then), the format and its key otherwise. A refusal is by option.
host::Result<std::optional<dedovezir::printer::EncodeOptions>> ParsePrinterOptions(
    const Options& options);

}  // namespace logoimg
