// Shared pieces of the logoimg subcommands: option parsing, reading the source, writing the
// result and reporting a failure. The work itself is the host layer's (src/host).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/failure.h"
#include "host/output.h"
#include "host/overwrite_guard.h"
#include "host/source_formats.h"

namespace logoimg {

namespace host = dedovezir::host;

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
int RunEncode(int argc, char** argv);
int RunNvPrint(int argc, char** argv);
int RunZplPrint(int argc, char** argv);
int RunStatus(int argc, char** argv);
int RunNvDelete(int argc, char** argv);

struct Options {
  std::map<std::string, std::string> values;  // "--name value" and "--name=value"
  std::vector<std::string> positional;
  bool help = false;   // --help or -h
  bool force = false;  // --force: write where a slip is suspected all the same
  bool checkStatus = false;  // --check-status, for the commands that know it
};

// The flag that asks the printer first (only where `known` lists it).
constexpr const char* kCheckStatusFlag = "check-status";

// Parses the options in `known` (names without the dashes), which take a value (but for
// --check-status, a flag), --help (-h), --force and positional arguments. Any other argument that starts with '-' and is more than
// '-' is an unknown option; after "--" every argument is positional. On failure, `error`
// says why; an argument that is not UTF-8 is a failure.
// The names in `flags`, which are among `known`, may also stand alone: `--NAME` is
// `--NAME on`.
bool ParseOptions(int argc, char** argv, const std::vector<std::string>& known,
                  Options& options, std::string& error,
                  const std::vector<std::string>& flags = {});

// The value of --NAME, or nothing when it is not given.
std::optional<std::string> OptionValue(const Options& options, const char* name);

// The parts of "a,b,c" between its commas.
std::vector<std::string> SplitList(const std::string& text);

// Prints "logoimg CMD: message (try 'logoimg CMD --help')" and returns the usage exit code.
int UsageError(const char* command, const std::string& message);

// Prints a failure and returns the exit code: a failure of the caller's options is a usage
// error (UsageError), any other is "logoimg: " and its line (host::FailureLine), and the exit
// code is its status.
int ReportFailure(const char* command, const host::Failure& failure);

// The option that sets the pixel limit of a source.
constexpr const char* kMaxPixelsOption = "max-pixels";

// The name that stands for standard input as SRC and for standard output as DST.
constexpr const char* kStandardStream = "-";

// Where a command's bytes go and what they are: DST '-' is standard output, any other DST a
// file replaced atomically (or a device or FIFO written in place, by the library); a printer
// stream may also go to a printer's link (host/destinations.h), with the link options.
struct Target {
  std::string destination;
  host::OutputKind output = host::OutputKind::kBitmap;
  // The command edits a bitmap where it is (brightness, resize): DST may be SRC itself.
  bool editsInPlace = false;
};

// The checks on DST before anything is read: unless --force, a DST that holds a picture the
// output is not, or that is the source itself (SRC, or standard input for '-'; `source`
// empty for a command without one), is refused by option (host::CheckOverwrite). A printer
// stream's DST is parsed with the link options (host::ParseDestination), and a link (tcp://,
// a serial line, a print queue) is not looked at as a file; a bitmap goes to no link and
// takes no link option.
std::optional<host::Failure> CheckTarget(const Options& options, const std::string& source,
                                         const Target& target);

// The source SRC ('-': standard input), recognised by its content and held against
// --max-pixels (or the default) by its header before it is decoded. A missing destination is
// refused first, as the exports refuse it before they open the source, then a destination
// CheckTarget refuses; a bad --max-pixels is a usage error.
host::Result<host::Source> ReadSource(const Options& options, const std::string& source,
                                      const Target& target);

// Writes a job's output and returns the exit code: 0, or the failure of the job or of the
// write, reported. Output that is not plain text is not written to a terminal unless --force.
// A printer stream for a link is sent to it (host::SendStream).
int WriteResult(const char* command, const Options& options,
                const host::Result<host::Output>& output, const Target& target);

// "a, b or c" (or with another word before the last item: "a, b and c").
std::string JoinedList(const std::vector<std::string>& items, const char* last = "or");

}  // namespace logoimg
