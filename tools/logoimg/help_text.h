// The help texts' parts that the host's tables make: the source formats, the colour names,
// the halftone methods and the printer formats, so that every list the help shows is the
// list the options take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/printer_options.h"

namespace logoimg {

// One item of a list: `label` in a column `labelWidth` wide after `indent` spaces, then
// `text` wrapped to the help's width with its continuation lines under its first. A label
// too wide for its column puts the text on the next line.
std::string HelpItem(std::string_view label, std::string_view text, size_t indent,
                     size_t labelWidth);

// `text` wrapped to the help's width, every line after `indent` spaces.
std::string HelpParagraph(std::string_view text, size_t indent = 0);

// "SRC is a picture, recognised by its content..." with one line per source format.
std::string SourceFormatsHelp();

// The names of the colours that print as themselves (black, red, green, blue), and the same
// with their values: "black, red (0xFF), green (0xFF00) and blue (0xFF0000)".
std::vector<std::string> PrintingColors();
std::string PrintingColorValues();
// Every colour name: black, white, red, green, blue.
std::vector<std::string> AllColors();
// "a, b, c".
std::string CommaList(const std::vector<std::string>& items);
// The name of a named colour ("red"), or its hexadecimal form.
std::string ColorName(uint32_t color);

// The --halftone option with one line per method.
std::string HalftoneOptionHelp();

// The --gamma and --stretch options of the tone-keeping methods.
std::string ToneOptionsHelp();

// The --printer and --key options with one line per printer format, its limits, which
// formats print two colours and which take a key; then the options of the host's option
// table (PrinterOptionHelp), each with the formats that take it.
std::string PrinterOptionsHelp();

// One option of the host's option table: "--band-rows N", its summary (or `summary`), its
// values (range, choices or rule) and its default; with `formats`, the formats that take it.
std::string PrinterOptionHelp(const dedovezir::printer::OptionRow& option, size_t labelWidth,
                              std::string_view summary = {}, bool formats = false);

// The --max-pixels option.
std::string MaxPixelsOptionHelp(size_t labelWidth);

// The --force option of every command.
std::string ForceOptionHelp(size_t labelWidth);

// What --version prints: "logoimg VERSION", then the features built in, one line each, so
// that a script (or a user with a build of their own) can tell whether this build reads PNG:
// "sources: BMP, PNG" and "printer formats: escpos-raster, ...".
std::string VersionText();

}  // namespace logoimg
