// Shared pieces of the logoimg subcommands: option parsing, paths and status messages.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "logo_api.h"

namespace logoimg {

// The project version, given by the build.
constexpr const char* kVersion = DEDOVEZIR_VERSION;
constexpr int kUsageError = 2;

struct Subcommand {
  const char* name;
  const char* summary;
  int (*run)(int argc, char** argv);  // arguments after the command name
};

// Every subcommand, in the order --help lists them.
const std::vector<Subcommand>& Subcommands();

int RunLogo(int argc, char** argv);
int RunResize(int argc, char** argv);
int RunBrightness(int argc, char** argv);
int RunExtract(int argc, char** argv);

struct Options {
  std::map<std::string, std::string> values;  // "--name value" and "--name=value"
  std::vector<std::string> positional;
  bool help = false;
};

// Parses the options in `known` (names without the dashes), --help and positional arguments.
// On failure, `error` says why; an argument that is not UTF-8 is a failure.
bool ParseOptions(int argc, char** argv, std::initializer_list<const char*> known,
                  Options& options, std::string& error);

// The parts of "a,b,c" between its commas.
std::vector<std::string> SplitList(const std::string& text);

// A colour by name (black, white, red, green, blue) or as hexadecimal 0x00BBGGRR.
std::optional<uint32_t> ParseColor(const std::string& text);

// Prints "logoimg CMD: message (try 'logoimg CMD --help')" and returns the usage exit code.
int UsageError(const char* command, const std::string& message);

// The UTF-16 form of a UTF-8 path, as the library takes it.
std::basic_string<LogoImgPathChar> ToLibraryPath(const std::string& utf8);

using ExportFn = int32_t(LOGOIMG_CALL*)(const LogoImgPathChar*, const LogoImgParam*,
                                        const LogoImgPathChar*);

// Calls one export with the two paths and reports its status; returns the exit code.
int RunExport(ExportFn fn, const std::string& source, const LogoImgParam& param,
              const std::string& destination);

// On failure prints one line naming what went wrong and the status; returns the status,
// which is the exit code.
int ReportStatus(int32_t status, const std::string& source, const std::string& destination);

}  // namespace logoimg
