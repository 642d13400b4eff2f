// The printer options that `logo --printer` and `encode` share. printer_commands.cpp also
// holds the commands that write nothing but printer streams: `encode`, `nv-print` and
// `zpl-print`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "host/vocabulary.h"

namespace logoimg {

// `known` with the options of the printer streams: --printer, --key, one option per row
// of the host's option table (--band-rows, --dpi, ...), named as the table names them, and
// the presets --paper and --label.
std::vector<std::string> WithPrinterOptions(std::vector<std::string> known);

// The printer options that may stand alone for on (--init, --cut).
std::vector<std::string> PrinterFlags();

// --printer, --key and the table's options through the host's rules (host::PrinterSettings):
// nothing when --printer is not given (a --key or a table option alone is refused then), the
// format with its key and options otherwise. A refusal is by option.
host::Result<std::optional<dedovezir::printer::EncodeOptions>> ParsePrinterOptions(
    const Options& options);

}  // namespace logoimg
