/*
 * Takes a subcommand from its raw arguments to its exit code. A runner fills an Options with
 * ParseOptions, describes its output in a Target and calls ReadSource, which has CheckTarget
 * refuse a bad destination before anything is read. The job's output then goes to WriteResult,
 * which picks standard output, a printer link or a file. Failures travel as host::Failure values
 * and become text and an exit code in ReportFailure. ReadSource and WriteResult must get the same
 * Target, because the checks made by the first hold only for the destination the second writes.
 */
#include "cli.h"

#include <algorithm>
#include <cstdio>

#include "destination_options.h"
#include "host/files.h"
#include "host/paths.h"
#include "host/status_words.h"
#include "number_options.h"
#include "utf8_arguments.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace logoimg {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<Subcommand>& Subcommands() {
  static const std::vector<Subcommand> commands = {
      {"logo", "convert a picture into a 1- or 2-colour logo bitmap", RunLogo},
      {"resize", "resize a picture, written as a 24-bit bitmap", RunResize},
      {"brightness", "apply a brightness curve and auto-levels (24-bit output)", RunBrightness},
      {"extract", "keep the pixels of one or two key colours (1- or 8-bit output)", RunExtract},
      {"encode", "write a picture as a printer's command stream (ESC/POS, Star, label languages)",
       RunEncode},
      {"nv-print", "write the command that prints a logo stored in the printer", RunNvPrint},
      {"zpl-print", "write the ZPL label that prints a graphic stored in the printer", RunZplPrint},
      {"status", "ask an ESC/POS printer on the network or a serial line how it is", RunStatus},
      {"nv-delete", "write the command that deletes logos stored in the printer", RunNvDelete},
  };
  return commands;
}

// Values stay as text here; range and meaning are the caller's to check. `options` is added to,
// not cleared, and may be partly filled when the result is false.
bool ParseOptions(int argc, char** argv, const std::vector<std::string>& known,
                  Options& options, std::string& error, const std::vector<std::string>& flags) {
  // This pass covers option values and the arguments after "--" too, so the messages below can
  // quote an argument as it stands. Here the bytes are bad, hence Escaped.
  for (int i = 0; i < argc; ++i) {
    if (!IsWellFormedUtf8(argv[i])) {
      error = "the argument '" + Escaped(argv[i]) + "' is not valid UTF-8";
      return false;
    }
  }
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // Parsing goes on after --help, so a later unknown option still fails. A "--help" that was
    // taken as the value of the option before it never gets here.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--force") {
      options.force = true;
      continue;
    }
    if (arg == std::string("--") + kCheckStatusFlag &&
        std::find(known.begin(), known.end(), kCheckStatusFlag) != known.end()) {
      options.checkStatus = true;
      continue;
    }
    if (arg == "--") {
      // The inner loop uses up the rest of the arguments, even ones such as "--force".
      for (++i; i < argc; ++i) options.positional.emplace_back(argv[i]);
      break;
    }
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      std::string name = arg.substr(2);
      std::optional<std::string> value;
      // The split is at the first '=', so `--a=b=c` is name "a" with value "b=c". `--a=` gives an
      // empty value, which counts as given and does not take the next argument.
      if (const size_t eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
      }
      if (name == "force" || name == "help" || name == kCheckStatusFlag) {
        error = "option '--" + name + "' takes no value";
        return false;
      }
      bool isKnown = false;
      for (const std::string& k : known) isKnown = isKnown || name == k;
      if (!isKnown) {
        error = "unknown option '--" + name + "'";
        return false;
      }
      bool isFlag = false;
      for (const std::string& f : flags) isFlag = isFlag || name == f;
      // This must come before the next argument is taken: in `--NAME off` a flag becomes "on" and
      // "off" stays positional, so only `--NAME=off` sets it.
      if (!value && isFlag) value = "on";
      if (!value) {
        if (i + 1 >= argc) {
          error = "option '--" + name + "' needs a value";
          return false;
        }
        // The next argument is taken whatever it looks like, so `--width -5` stores "-5" for the
        // number check instead of reporting an unknown option.
        value = argv[++i];
      }
      // A repeated option keeps its last value.
      options.values[name] = *value;
      continue;
    }
    // '-' alone is standard input or output; anything else after a dash is an option.
    if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option '" + arg + "'";
      return false;
    }
    options.positional.push_back(arg);
  }
  return true;
}

std::optional<std::string> OptionValue(const Options& options, const char* name) {
  const auto it = options.values.find(name);
  if (it == options.values.end()) return std::nullopt;
  return it->second;
}

// There is one part more than there are commas, and empty parts are kept: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty part. Callers can therefore rely on at least one element.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
    parts.push_back(text.substr(start, comma - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

int UsageError(const char* command, const std::string& message) {
  std::fprintf(stderr, "logoimg %s: %s (try 'logoimg %s --help')\n", command, message.c_str(),
               command);
  return kUsageError;
}

int ReportFailure(const char* command, const host::Failure& failure) {
  if (failure.byOption) return UsageError(command, failure.message);
  std::fprintf(stderr, "logoimg: %s\n", host::FailureLine(failure).c_str());
  return static_cast<int>(failure.status);
}

namespace {

// A printer stream's destination with the command's link options.
host::Result<host::Destination> StreamDestination(const Options& options, const Target& target) {
  return host::ParseDestination(target.destination, LinkOptions(options));
}

// Searching backwards from position 0 can match only at the start, which makes this a prefix test;
// "./" before the name is enough to make it a file.
bool NamesLink(const std::string& destination) {
  return destination.rfind(host::kTcpPrefix, 0) == 0 ||
         destination.rfind(host::kQueuePrefix, 0) == 0;
}

}  // namespace

std::optional<host::Failure> CheckTarget(const Options& options, const std::string& source,
                                         const Target& target) {
  // Parse errors and links are settled before --force is looked at, so --force does not get past a
  // malformed destination. A stream with an empty destination matches neither branch and passes
  // below.
  if (target.output == host::OutputKind::kPrinterStream && !target.destination.empty()) {
    const host::Result<host::Destination> destination = StreamDestination(options, target);
    if (!destination) return destination.failure();
    if (!host::IsFileDestination(*destination)) return std::nullopt;
  } else if (target.output != host::OutputKind::kPrinterStream) {
    if (const std::optional<std::string> given = GivenLinkOption(options)) {
      return host::Failure{dedovezir::Status::ParamError,
                           *given + " is for a printer stream (--printer FORMAT)", true};
    }
    if (NamesLink(target.destination)) {
      return host::Failure{dedovezir::Status::ParamError,
                           "'" + target.destination + "' is a printer, and a bitmap goes to a "
                           "file: --printer FORMAT sends the printer's stream there (./" +
                               target.destination + " is a file of that name)",
                           true};
    }
  }
  if (options.force || target.destination.empty() || target.destination == kStandardStream) {
    return std::nullopt;
  }
  // For a command without a source the identity stays as constructed, and the overwrite check
  // still looks at the destination.
  host::FileIdentity identity;
  if (source == kStandardStream) {
    identity = host::StandardInputIdentity();
  } else if (!source.empty()) {
    identity = host::IdentityOf(host::PathFromUtf8(source).c_str());
  }
  host::OverwriteRules rules;
  rules.output = target.output;
  rules.editsInPlace = target.editsInPlace;
  rules.overrideHint = "--force replaces it";
  return host::CheckOverwrite(host::PathFromUtf8(target.destination).c_str(),
                              target.destination, identity, rules);
}

host::Result<host::Source> ReadSource(const Options& options, const std::string& source,
                                      const Target& target) {
  std::optional<int64_t> limit;
  std::string error;
  // The `true` in the failure marks it as the caller's option, which ReportFailure turns into a
  // usage error.
  if (!ReadNumberOption(options, kMaxPixelsOption, 1, INT64_MAX, limit, error)) {
    return host::Failure{dedovezir::Status::ParamError, error, true};
  }
  // With both names empty this test is skipped, so it is the missing source that host::ReadSource
  // gets to judge.
  if (!source.empty() && target.destination.empty()) {
    return host::FailureOf(dedovezir::Status::DestError);
  }
  if (std::optional<host::Failure> refused = CheckTarget(options, source, target)) {
    return *refused;
  }
  host::SourceRules rules;
  rules.name = source;
  rules.maxPixels = limit.value_or(host::kDefaultMaxPixels);
  rules.limitHint = std::string("--") + kMaxPixelsOption + " N raises it";
  if (source == kStandardStream) return host::ReadStandardInput(rules);
  return host::ReadSource(host::PathFromUtf8(source).c_str(), rules);
}

namespace {

std::optional<host::Failure> WriteStandardOutput(std::span<const uint8_t> bytes) {
#if defined(_WIN32)
  // In text mode the Windows runtime writes each 0x0A byte as 0x0D 0x0A, which would corrupt a
  // bitmap or a printer stream.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // fwrite may only fill the buffer, so a full disk or a closed pipe can first show in the flush;
  // both results count.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    return host::Failure{dedovezir::Status::CreateError,
                         "cannot write to standard output (part of the output may have reached "
                         "it)"};
  }
  return std::nullopt;
}

}  // namespace

int WriteResult(const char* command, const Options& options,
                const host::Result<host::Output>& output, const Target& target) {
  if (!output) return ReportFailure(command, output.failure());
  if (target.destination == kStandardStream) {
    // This waits until the job is done because it depends on the bytes: a stream that is plain
    // text may go to a terminal.
    if (!options.force && host::StandardOutputIsTerminal() &&
        !host::IsPlainText(output->bytes())) {
      return UsageError(command, std::string("standard output is a terminal, and ") +
                                     (target.output == host::OutputKind::kBitmap
                                          ? "a bitmap"
                                          : "this printer stream") +
                                     " is binary; redirect it to a file or a device, or "
                                     "--force writes it to the terminal");
    }
    const std::optional<host::Failure> written = WriteStandardOutput(output->bytes());
    return written ? ReportFailure(command, *written) : 0;
  }
  if (target.output == host::OutputKind::kPrinterStream) {
    // CheckTarget parsed the same text but kept nothing, so it is parsed again. A stream whose
    // destination is a file goes on to the file write below.
    const host::Result<host::Destination> destination = StreamDestination(options, target);
    if (!destination) return ReportFailure(command, destination.failure());
    if (!host::IsFileDestination(*destination)) {
      const std::optional<host::Failure> sent = host::SendStream(*destination, output->bytes());
      return sent ? ReportFailure(command, *sent) : 0;
    }
  }
  const std::optional<host::Failure> written = host::WriteOutput(
      host::PathFromUtf8(target.destination).c_str(), output->bytes(), target.destination);
  return written ? ReportFailure(command, *written) : 0;
}

// The separator goes in before each item but the first, and the last one gets the word: three
// items give "a, b or c", two give "a or b", one stands alone and none gives an empty text.
std::string JoinedList(const std::vector<std::string>& items, const char* last) {
  std::string list;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) list += i + 1 == items.size() ? std::string(" ") + last + " " : ", ";
    list += items[i];
  }
  return list;
}

}  // namespace logoimg
