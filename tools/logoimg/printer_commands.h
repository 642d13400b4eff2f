// Printer command streams from logoimg: `logo --printer`, `encode` and `nv-print`.
#pragma once

#include <optional>
#include <string>

#include "cli.h"
#include "printer/printer_encoder.h"

namespace logoimg {

int RunEncode(int argc, char** argv);
int RunNvPrint(int argc, char** argv);

// The --printer and --key options of `logo`, checked against the number of print colours;
// nothing (after printing the usage error) when they do not fit. `none` when --printer is
// not given, so the command writes its bitmap as before.
struct PrinterChoice {
  bool given = false;
  dedovezir::printer::EncodeOptions options;
};
std::optional<PrinterChoice> ParseLogoPrinter(const Options& options, int colorCount);

// Checks the logo's size against the format before anything runs: 0, or the usage error's
// exit code after printing it.
int CheckLogoFits(const PrinterChoice& choice, int32_t width, int32_t height, int colorCount);

// Runs the logo conversion into a temporary bitmap and writes its printer stream to
// `destination` ("-": standard output). Returns the exit code.
int RunLogoForPrinter(const PrinterChoice& choice, const std::string& source,
                      const LogoImgParam& param, const std::string& destination);

// Help text of the --printer and --key options, shared by the commands that take them.
extern const char* const kPrinterOptionsHelp;

}  // namespace logoimg
