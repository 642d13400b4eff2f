// The printer record as the host's printer settings: the format, its key and its options by
// the names of the host's option table, so that every option the table gains is taken here
// too.
#pragma once

#include <optional>

#include <dedovezir/print.h>
#include "calls.h"
#include "host/jobs.h"

namespace dedovezir::print_api {

// The first version's record: every field of it is read.
constexpr size_t kOldestPrinterOptions = sizeof(DedovezirPrinterOptions);

// The printer record's size (CheckRecord).
inline std::optional<host::Failure> CheckPrinterRecord(const DedovezirPrinterOptions* printer) {
  return CheckRecord(printer, "DedovezirPrinterOptions", kOldestPrinterOptions);
}

// The settings of a checked record (CheckRecord): a null format, a null name or value, an
// option given twice and whatever the host refuses are refused in words.
host::Result<printer::EncodeOptions> SettingsOf(const DedovezirPrinterOptions& printer);

}  // namespace dedovezir::print_api
