/*
 * Gives the commands that write printer streams a common set of link options, and runs the status
 * command on the same set. A caller adds the names to its own list before parsing, then turns the
 * parsed options into the host's link texts or asks which one was given. No value is checked here;
 * host::ParseDestination receives them together with the destination. RunStatus follows that path
 * itself: it parses, builds the destination, asks the printer, prints the state in words and
 * returns an exit status.
 */
#include "destination_options.h"

#include <cstdio>

#include "help_text.h"
#include "host/status_words.h"

namespace logoimg {

namespace {

// Names without their dashes. Parsing and GivenLinkOption loop over this table, but LinkOptions
// reads the values by name, so a new entry needs a line there and an item in both help texts.
constexpr const char* kValueOptions[] = {"timeout", "baud", "flow"};

// The default timeout is held in milliseconds and shown by whole division, so 2500 would read as 2
// seconds.
std::string StatusHelp() {
  constexpr size_t kLabelWidth = 18;
  return "Usage: logoimg status [--timeout SECONDS] [--baud N] [--flow F] DEST\n"
         "\n" +
         HelpParagraph(
             "Asks the ESC/POS printer at DEST (tcp://HOST[:PORT] or a serial line) for its "
             "state with the real-time requests DLE EOT 1 to 4, and prints it in words: online "
             "or offline, the cover, the paper (present, near end, out), errors, whether it "
             "can print, and its four answers. Exit status 0 when it can print, 68 when it "
             "cannot, 63 when it does not answer within the time limit; see 'logoimg --help' "
             "for the others.") +
         "\n"
         "Options:\n" +
         HelpItem("--timeout S",
                  "the longest wait for the connection and for each answer, in seconds (default " +
                      std::to_string(host::kDefaultLinkTimeoutMs / 1000) + ")",
                  2, kLabelWidth) +
         HelpItem("--baud N", "a serial line's speed (default: the line keeps its own)", 2,
                  kLabelWidth) +
         HelpItem("--flow F",
                  std::string("a serial line's flow control: ") + host::FlowChoices() +
                      " (default none)",
                  2, kLabelWidth) +
         HelpItem("--help", "show this text", 2, kLabelWidth);
}

}  // namespace

// Appends to its own copy of the list, so the caller's names stay first. The same `asks` belongs
// in the call to DestinationHelp, or the help and the accepted options disagree.
std::vector<std::string> WithDestinationOptions(std::vector<std::string> known, bool asks) {
  for (const char* name : kValueOptions) known.emplace_back(name);
  if (asks) known.emplace_back(kCheckStatusFlag);
  return known;
}

host::LinkTexts LinkOptions(const Options& options) {
  host::LinkTexts texts;
  texts.timeout = OptionValue(options, "timeout");
  texts.baud = OptionValue(options, "baud");
  texts.flow = OptionValue(options, "flow");
  texts.checkStatus = options.checkStatus;
  return texts;
}

// Returns the first option found in table order, not in command-line order: with --flow and --baud
// both given, the answer is --baud. The flag comes last, and nullopt means that none was given.
std::optional<std::string> GivenLinkOption(const Options& options) {
  for (const char* name : kValueOptions) {
    if (OptionValue(options, name)) return std::string("--") + name;
  }
  if (options.checkStatus) return std::string("--") + kCheckStatusFlag;
  return std::nullopt;
}

std::string DestinationHelp(size_t labelWidth, bool asks) {
  std::string help = HelpItem(
      "DST",
      "a file (replaced when the command succeeds), '-' (standard output), a device or FIFO "
      "(written in place, such as /dev/usb/lp0), tcp://HOST[:PORT] (a printer on the network, "
      "port " + std::to_string(host::kDefaultPrinterPort) +
          " by default), a serial line (a terminal device such as /dev/ttyUSB0, COM3 on Windows, "
          "or any path with --baud), or on Windows printer:NAME (the print queue NAME, in raw "
          "mode)",
      2, labelWidth);
  help += HelpItem("--timeout S",
                   "the longest wait, in seconds, for a connection, for the printer to take "
                   "more of the stream, or for its answer, on tcp:// and serial lines (a "
                   "device or FIFO is written as the system lets it; default " +
                       std::to_string(host::kDefaultLinkTimeoutMs / 1000) + ")",
                   2, labelWidth);
  help += HelpItem("--baud N",
                   "a serial line's speed in baud (default: the line keeps its own); 8 data "
                   "bits, no parity, 1 stop bit, raw bytes",
                   2, labelWidth);
  help += HelpItem("--flow F",
                   std::string("a serial line's flow control: ") + host::FlowChoices() +
                       " (default none); a printer that stalls or drops bytes wants rtscts",
                   2, labelWidth);
  if (!asks) return help;
  help += HelpItem("--check-status",
                   "ask an ESC/POS printer (tcp:// or a serial line) for its state first and "
                   "send nothing when it cannot print (exit 68)",
                   2, labelWidth);
  return help;
}

int RunStatus(int argc, char** argv) {
  Options options;
  std::string error;
  // The status command asks the printer in any case, so its list leaves out --check-status.
  std::vector<std::string> known(std::begin(kValueOptions), std::end(kValueOptions));
  if (!ParseOptions(argc, argv, known, options, error)) return UsageError("status", error);
  if (options.help) {
    std::fputs(StatusHelp().c_str(), stdout);
    return 0;
  }
  if (options.positional.size() != 1) {
    return UsageError("status", "expected DEST (tcp://HOST[:PORT] or a serial line)");
  }
  const host::Result<host::Destination> destination =
      host::ParseDestination(options.positional[0], LinkOptions(options));
  // Must come before the dereference below; a destination that does not parse ends here, with no
  // printer asked.
  if (!destination) return ReportFailure("status", destination.failure());
  const host::Result<host::PrinterState> state = host::AskPrinterState(*destination);
  if (!state) return ReportFailure("status", state.failure());
  std::fputs(host::StateWords(*state).c_str(), stdout);
  std::fflush(stdout);
  // A printer that answers but cannot print is not reported as a failure: its state is still
  // printed, and only the exit status tells the two cases apart.
  return state->CanPrint() ? 0 : static_cast<int>(host::link_status::kNotReady);
}

}  // namespace logoimg
