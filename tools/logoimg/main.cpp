// logoimg: the library's commands from the command line.
#include <csignal>
#include <cstdio>
#include <cstring>

#include <string>

#include "cli.h"
#include "help_text.h"
#include "host/status_words.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <optional>
#include <string>
#include <vector>

#include "host/paths.h"
#endif

namespace {

// "60 the printer's host name does not resolve, 61 ...".
std::string LinkExitCodes() {
  // The codes come from the host's table in its own order, so the help follows a code that is
  // added or changed there.
  std::string text;
  for (const dedovezir::host::StatusWords& row : dedovezir::host::LinkStatusWords()) {
    if (!text.empty()) text += ", ";
    text += std::to_string(row.code);
    text += ' ';
    text += row.words;
  }
  return text;
}

// Only the exact name matches; a shortened command is not found, and Run reports null as an
// unknown command.
const logoimg::Subcommand* Find(const char* name) {
  for (const logoimg::Subcommand& command : logoimg::Subcommands()) {
    if (std::strcmp(command.name, name) == 0) return &command;
  }
  return nullptr;
}

void PrintHelp() {
  std::printf("Usage: logoimg COMMAND [OPTIONS] SRC DST\n\n%s", logoimg::SourceFormatsHelp().c_str());
  std::fputs(
      logoimg::HelpParagraph(
          "DST is a bitmap, created or replaced only when the command succeeds; with --printer "
          "(logo), encode, nv-print or zpl-print it is a printer's command stream instead, "
          "which may also go to a printer: tcp://HOST[:PORT], a device, a serial line, or on "
          "Windows printer:NAME (see 'logoimg encode --help'). SRC '-' is "
          "standard input, DST '-' standard output (binary output is not written to a "
          "terminal). No command writes over a picture (PNG, JPEG, GIF or BMP) that its output "
          "is not (a bitmap may replace a BMP), nor over its own source (brightness and resize "
          "may edit a BMP in place); --force writes all the same. '--' ends the options.")
          .c_str(),
      stdout);
  std::printf(
      "\n"
      "Commands:\n");
  for (const logoimg::Subcommand& command : logoimg::Subcommands()) {
    // The name is padded to 11 characters, so "resize" gets 5 spaces and the summaries line up. A
    // longer name would not be cut but would push its summary to the right.
    std::printf("  %-11s %s\n", command.name, command.summary);
  }
  std::printf(
      "\n"
      "Run 'logoimg COMMAND --help' for the options of a command, 'logoimg --version' for\n"
      "the version and the source and printer formats of this build.\n");
  std::fputs(logoimg::HelpParagraph(
                 "Exit status: 0 on success, 2 for a usage error, otherwise the library's "
                 "status code; sending to a printer: " + LinkExitCodes() + ".")
                 .c_str(),
             stdout);
}

// The command must be the first argument: --help and --version are looked for only there, and an
// option placed before the command is taken for an unknown command.
int Run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "logoimg: no command given (try 'logoimg --help')\n");
    return logoimg::kUsageError;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    PrintHelp();
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fputs(logoimg::VersionText().c_str(), stdout);
    return 0;
  }
  const logoimg::Subcommand* command = Find(argv[1]);
  if (command == nullptr) {
    std::fprintf(stderr, "logoimg: unknown command '%s' (try 'logoimg --help')\n", argv[1]);
    return logoimg::kUsageError;
  }
  // The program and command names are dropped, so the command's own argument 0 is its first
  // option: "logoimg resize --width 8 a b" has 6 arguments, and resize gets 4, starting at
  // --width.
  return command->run(argc - 2, argv + 2);
}

}  // namespace

#if defined(_WIN32)
// Windows passes the arguments as UTF-16; every path inside logoimg is UTF-8.
int wmain(int argc, wchar_t** wargv) {
  // Output is bytes, never text with CR LF line ends.
  _setmode(_fileno(stdout), _O_BINARY);
  // A picture may come in on standard input. In text mode Windows would turn CR LF into LF and
  // take a Ctrl-Z byte for the end of the input.
  _setmode(_fileno(stdin), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    std::optional<std::string> utf8 =
        dedovezir::host::Utf8FromUtf16(reinterpret_cast<const char16_t*>(wargv[i]));
    // The message gives the argument's position, counted from 0 for the program name, since there
    // is no converted text to show.
    if (!utf8) {
      std::fprintf(stderr, "logoimg: argument %d is not valid UTF-16\n", i);
      return logoimg::kUsageError;
    }
    args.push_back(std::move(*utf8));
  }
  // Filled only after `args` is complete: a vector that grows moves its strings, which can leave
  // pointers to their characters dangling. `args` must also outlive the call to Run.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  // Keeps the convention that argv[argc] is null; the count passed to Run leaves it out.
  argv.push_back(nullptr);
  return Run(argc, argv.data());
}
#else
// Here the arguments go to Run as the system passes them, with no conversion.
int main(int argc, char** argv) {
  // A reader that goes away is a failed write, reported with its status (51), not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return Run(argc, argv);
}
#endif
