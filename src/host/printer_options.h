// The printer options beyond the format and the key (dpi, band-rows, compression,
// graphic-name, fragment, label-size, cpcl-form) from the words front ends take, and the
// label that prints a stored ZPL graphic. Each format takes some of them (the format table
// says which); an option for a format that does not take it, or a value outside its range,
// is refused in words that name what is accepted.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/failure.h"
#include "host/output.h"
#include "printer/printer_encoder.h"

namespace dedovezir::host {

// Option name -> its value as text: {"compression", "z64"}, {"band-rows", "128"}.
using PrinterOptionTexts = std::map<std::string, std::string>;

// The format, its key and its options, as PrinterOptions takes the first two: an unknown
// option, an option the format does not take, a value outside its range and options at odds
// with each other are refused (ParamError, by option).
Result<printer::EncodeOptions> PrinterSettings(std::string_view format,
                                               std::optional<std::string_view> key,
                                               const PrinterOptionTexts& options);

// The ZPL label that prints the graphic stored under the option graphic-name (required),
// or with fragment on its ^XG field alone; other options are refused by option.
Result<Output> PrintStoredGraphic(const PrinterOptionTexts& options);

// What an option takes, in words: "a number from 1 to 255", "none, acs or z64", the rule.
std::string PrinterOptionValues(const printer::OptionRow& option);

// The names of the options `format` takes, "a, b or c"; "" for none.
std::string PrinterOptionNames(printer::Format format);

// JSON for the vocabulary's description: every option (name, summary, the formats that take
// it, its range, choices or rule, and default) as a list; the names a format takes as a list.
std::string DescribePrinterOptions();
std::string DescribeFormatOptions(printer::Format format);

}  // namespace dedovezir::host
