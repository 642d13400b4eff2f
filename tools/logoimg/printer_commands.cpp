/*
 * Produces printer command streams: encode makes one from a picture, while nv-print, nv-delete and
 * zpl-print address what the printer already stores. A command parses its options, answers --help,
 * settles its settings and target, and hands the result to WriteResult. The host's option table
 * drives the accepted names, the flags and the collected texts, so those stay in step. The
 * stored-item commands share StartStoredPrint for their opening and refuse a DST that looks like a
 * key or name typed without its option.
 */
#include "printer_commands.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "destination_options.h"
#include "help_text.h"
#include "host/paths.h"
#include "host/jobs.h"
#include "host/logo_colors.h"
#include "host/paper_presets.h"
#include "host/printer_options.h"

namespace logoimg {

namespace printer = dedovezir::printer;

namespace {

// The format names, the printable colours and the default second colour are read from the host, so
// this text follows a change there; the prose on two-colour pictures is fixed and has to be kept
// in step by hand.
std::string EncodeHelp() {
  return "Usage: logoimg encode --printer FORMAT [--key XY] [--OPTION VALUE ...]\n"
         "                      [--second-color COLOR] [LINK OPTIONS] SRC DST\n"
         "\n" +
         HelpParagraph("Writes the printer's command stream for the picture SRC (" +
                       host::SourceFormatNames() +
                       ", such as a logo bitmap written by 'logoimg logo' or the library) to "
                       "DST, or to standard output when DST is '-'. White (0xFFFFFF) prints "
                       "nothing; every other pixel prints, so a picture with grey or other "
                       "colours, or with more than a logo's three, is a block of dots: a warning "
                       "says so, and 'logoimg logo --printer FORMAT' halftones it first.") +
         "\n" +
         HelpParagraph(
             "A picture is two-colour when its pixels, or a bitmap's colour table, hold both "
             "the second colour and another colour that prints (as the 8-bit logo bitmap of "
             "black and red does). The two-colour formats print its pixels of the second "
             "colour in the second colour (red on two-colour paper) and every other pixel in "
             "the first (black); the one-colour formats refuse it, unless --second-color none "
             "prints every pixel in the one colour. A picture whose only print colour is the "
             "second colour is one colour.") +
         "\n"
         "Options:\n" +
         PrinterOptionsHelp() +
         HelpItem("--second-color C",
                  "the colour printed in the second colour: " + CommaList(PrintingColors()) +
                      ", hexadecimal 0x00BBGGRR, or none (default " +
                      ColorName(host::kDefaultSecondColor) + ")",
                  2, 18) +
         MaxPixelsOptionHelp(18) + ForceOptionHelp(18) +
         HelpItem("--help", "show this text", 2, 18) + "\nWhere the stream goes:\n" +
         DestinationHelp(18);
}

std::string NvPrintHelp() {
  const printer::NvKey key = printer::kDefaultNvKey;
  return "Usage: logoimg nv-print [--key XY] [LINK OPTIONS] [DST]\n"
         "\n" +
         HelpParagraph(
             "Writes the ESC/POS command that prints the logo stored in the printer's "
             "non-volatile memory under the key XY (GS ( L function 69) to standard output, or "
             "to DST when it is given ('-' is standard output too). Store the logo once with "
             "'logoimg logo --printer escpos-nv' (or 'logoimg encode --printer escpos-nv'), then "
             "send this command with every receipt. DST is never a picture: one that holds a "
             "picture is refused, and so is a DST that does not exist and reads as a key "
             "('nv-print L1' means --key L1).") +
         "\n"
         "Options:\n" +
         HelpItem("--key XY",
                  std::string("the logo's key: ") + printer::kNvKeyRule + " (default " +
                      std::string(key.begin(), key.end()) + ")",
                  2, 10) +
         HelpItem("--force",
                  "write all the same: over a picture, to a terminal, or to a new file whose name "
                  "reads as a key",
                  2, 10) +
         HelpItem("--help", "show this text", 2, 10) + "\nWhere the stream goes:\n" +
         DestinationHelp(16);
}

// No default key is shown, unlike in the nv-print text, because RunNvDelete refuses a call that
// names neither a key nor --all.
std::string NvDeleteHelp() {
  return "Usage: logoimg nv-delete --key XY | --all [DST]\n"
         "\n" +
         HelpParagraph(
             "Writes the ESC/POS command that deletes the logo stored in the printer's "
             "non-volatile memory under the key XY (GS ( L function 66), or with --all every "
             "stored logo (function 65), to standard output, or to DST when it is given ('-' "
             "is standard output too), as nv-print writes its command. DST is never a "
             "picture.") +
         "\n"
         "Options:\n" +
         HelpItem("--key XY", std::string("the logo's key: ") + printer::kNvKeyRule, 2, 10) +
         HelpItem("--all", "every logo stored in the printer", 2, 10) +
         HelpItem("--force",
                  "write all the same: over a picture, to a terminal, or to a new file whose name "
                  "reads as a key",
                  2, 10) +
         HelpItem("--help", "show this text", 2, 10) + "\nWhere the stream goes:\n" +
         DestinationHelp(16);
}

// kLabelWidth goes to the option rows and the destination part alike, so the width is changed in
// one place. The false given to DestinationHelp pairs with the one RunZplPrint passes to
// WithDestinationOptions, which leaves out --check-status; change them together.
std::string ZplPrintHelp() {
  constexpr size_t kLabelWidth = 22;
  return "Usage: logoimg zpl-print --graphic-name NAME [--fragment off|on] [DST]\n"
         "\n" +
         HelpParagraph(
             "Writes the ZPL label that prints the graphic stored in the printer under NAME "
             "(^XG at 0,0) to standard output, or to DST when it is given ('-' is standard "
             "output too). Store the graphic once with 'logoimg logo --printer zpl "
             "--graphic-name NAME' (or 'logoimg encode --printer zpl --graphic-name NAME'), "
             "then send this label with every job; with --fragment on it is the ^XG field "
             "alone, for a label of one's own, after a ^FO of its own. DST is never a "
             "picture: one that holds a picture is refused, and so is a DST that does not "
             "exist and reads as a graphic name when --graphic-name is not given "
             "('zpl-print LOGO' means --graphic-name LOGO).") +
         "\n"
         "Options:\n" +
         PrinterOptionHelp(printer::RowOf(printer::Option::kGraphicName), kLabelWidth,
                           "the name the graphic is stored under") +
         PrinterOptionHelp(printer::RowOf(printer::Option::kFragment), kLabelWidth,
                           "the ^XG field alone, without the label around it") +
         HelpItem("--force",
                  "write all the same: over a picture, or to a new file whose name reads as a "
                  "graphic name",
                  2, kLabelWidth) +
         HelpItem("--help", "show this text", 2, kLabelWidth) + "\nWhere the stream goes:\n" +
         DestinationHelp(kLabelWidth, false);
}

// The option texts of the host's option table that `options` holds, by the table's names.
host::PrinterOptionTexts TableOptions(const Options& options) {
  host::PrinterOptionTexts texts;
  // Going through the table rather than the parsed options leaves out whatever has no row. An
  // option that was not given adds no entry, so an empty result means that none was used.
  for (const printer::OptionRow& row : printer::OptionRows()) {
    if (const std::optional<std::string> value = OptionValue(options, row.name)) {
      texts.emplace(row.name, *value);
    }
  }
  return texts;
}

// The same with the presets --paper and --label.
host::PrinterOptionTexts PrinterTexts(const Options& options) {
  host::PrinterOptionTexts texts = TableOptions(options);
  // The presets have no row in the table, so the loop in TableOptions does not find them.
  // zpl-print calls TableOptions directly and so does not collect them.
  for (const char* name : {host::kPaperOption, host::kLabelOption}) {
    if (const std::optional<std::string> value = OptionValue(options, name)) {
      texts.emplace(name, *value);
    }
  }
  return texts;
}

// "--printer a or --printer b": the formats that take what `takes` says.
template <typename Takes>
std::string FormatsFor(Takes takes) {
  std::vector<std::string> names;
  for (const printer::FormatRow& row : printer::Formats()) {
    if (takes(row)) names.emplace_back(std::string("--printer ") + row.name);
  }
  return JoinedList(names);
}

// A DST that is no file yet but reads as the value of `option` (a key, a graphic name) is
// that value given without the option: refused with the hint, unless --force.
std::optional<std::string> ReadsAsOption(const Options& options, const Target& target,
                                         const char* option, const char* what, bool reads) {
  // The file system is asked only when the text reads as an option value and neither --force nor
  // standard output settles the matter. With no file L1, 'nv-print L1' gets the hint; once a file
  // L1 exists this check lets it through and CheckTarget decides.
  if (options.force || target.destination == kStandardStream || !reads ||
      host::LookAtDestination(host::PathFromUtf8(target.destination).c_str()).node !=
          host::DestinationLook::Node::kMissing) {
    return std::nullopt;
  }
  return "there is no file '" + target.destination + "', and '" + target.destination +
         "' reads as " + what + ": did you mean --" + option + " " + target.destination + "? ./" +
         target.destination + " or --force writes a file of that name";
}

// DST of a command that prints what the printer stores: standard output when it is left out.
Target StoredPrintTarget(const Options& options) {
  return {options.positional.empty() ? kStandardStream : options.positional[0],
          host::OutputKind::kPrinterStream, false};
}

// The start of a command that writes what the printer stores: its options, --help, and at
// most DST (`named` says how the stored item is named instead). The exit status when the
// command ends there.
std::optional<int> StartStoredPrint(int argc, char** argv, const char* command,
                                    const std::vector<std::string>& known,
                                    const std::vector<std::string>& flags, std::string (*help)(),
                                    const char* named, Options& options) {
  std::string error;
  // Options are parsed before --help is looked at, so a parse error wins over --help, whereas a
  // surplus DST beside --help still gets the help text. Callers have to test whether the result
  // holds a value, not the value itself: help ends the command with 0.
  if (!ParseOptions(argc, argv, known, options, error, flags)) return UsageError(command, error);
  if (options.help) {
    std::fputs(help().c_str(), stdout);
    return 0;
  }
  if (options.positional.size() > 1) {
    std::string message = "expected at most DST (";
    message += named;
    message += ')';
    return UsageError(command, message);
  }
  return std::nullopt;
}

// The end of a command on the logos the printer stores by key: DST checked (a DST that reads
// as a key is refused first), then the stream that `make` builds written to it.
template <typename MakeStream>
int WriteStoredLogoCommand(const char* command, const Options& options, MakeStream make) {
  const Target target = StoredPrintTarget(options);
  // StoredLogoKey serves as a yes-or-no test here, and its value is dropped. The test does not
  // depend on --key, so in 'nv-print --key L1 L2' a DST that reads as a key is also refused while
  // no such file exists, unless --force is given.
  if (const std::optional<std::string> slip =
          ReadsAsOption(options, target, "key", "a key",
                        static_cast<bool>(host::StoredLogoKey(target.destination)))) {
    return UsageError(command, *slip);
  }
  if (std::optional<host::Failure> refused = CheckTarget(options, "", target)) {
    return ReportFailure(command, *refused);
  }
  return WriteResult(command, options, make(), target);
}

}  // namespace

std::vector<std::string> WithPrinterOptions(std::vector<std::string> known) {
  known.emplace_back("printer");
  known.emplace_back("key");
  // A new row in the host's table becomes an accepted option through this loop; --printer, --key
  // and the presets are not rows and are added by hand.
  for (const printer::OptionRow& row : printer::OptionRows()) known.emplace_back(row.name);
  known.emplace_back(host::kPaperOption);
  known.emplace_back(host::kLabelOption);
  return WithDestinationOptions(std::move(known));
}

std::vector<std::string> PrinterFlags() {
  std::vector<std::string> flags;
  for (const printer::OptionRow& row : printer::OptionRows()) {
    if (row.flag) flags.emplace_back(row.name);
  }
  return flags;
}

// The result has three outcomes: a failure, success with an empty optional when no printer is
// asked for, and success with settings. Callers that cannot do without a printer have to rule out
// the empty one themselves, as RunEncode does.
host::Result<std::optional<printer::EncodeOptions>> ParsePrinterOptions(const Options& options) {
  const std::optional<std::string> format = OptionValue(options, "printer");
  const std::optional<std::string> key = OptionValue(options, "key");
  const host::PrinterOptionTexts texts = PrinterTexts(options);
  if (!format) {
    if (key) {
      return host::Failure{dedovezir::Status::ParamError,
                           "--key needs " + FormatsFor([](const printer::FormatRow& row) {
                             return row.takesKey;
                           }),
                           true};
    }
    if (!texts.empty()) {
      // Only the first name in the container's order is reported, even when several options lack
      // their --printer.
      const std::string& name = texts.begin()->first;
      const printer::OptionRow* row = printer::FindOption(name);
      return host::Failure{dedovezir::Status::ParamError,
                           "--" + name + " needs " +
                               FormatsFor([&](const printer::FormatRow& taking) {
                                 // A table option asks the table which formats take it. A preset
                                 // has no row, so row is null and the comparison picks by kind:
                                 // for --label it keeps formats where PrintsLabels is true, for
                                 // --paper those where it is false.
                                 if (row != nullptr) return printer::Takes(&taking, row->option);
                                 return host::PrintsLabels(&taking) == (name == host::kLabelOption);
                               }),
                           true};
    }
    return std::optional<printer::EncodeOptions>();
  }
  host::Result<printer::EncodeOptions> chosen = host::PrinterSettings(*format, key, texts);
  if (!chosen) return chosen.failure();
  // rfind with position 0 can match only at the start, so this is a prefix test: "escpos-nv"
  // passes, while "zpl" gives npos and is refused.
  if (options.checkStatus && std::string_view(chosen->format->name).rfind("escpos", 0) != 0) {
    return host::Failure{dedovezir::Status::ParamError,
                         "--check-status asks the printer in ESC/POS, and " + *format +
                             " printers answer in a language of their own",
                         true};
  }
  return std::optional<printer::EncodeOptions>(std::move(*chosen));
}

int RunEncode(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, WithPrinterOptions({"second-color", kMaxPixelsOption}), options,
                    error, PrinterFlags())) {
    return UsageError("encode", error);
  }
  if (options.help) {
    std::fputs(EncodeHelp().c_str(), stdout);
    return 0;
  }
  if (options.positional.size() != 2) return UsageError("encode", "expected SRC and DST");
  const std::string& source = options.positional[0];
  const std::string& destination = options.positional[1];
  // This has to come before ParsePrinterOptions, which accepts a missing --printer with an empty
  // result; the unchecked **chosen further down relies on it.
  if (!OptionValue(options, "printer")) return UsageError("encode", "--printer FORMAT is needed");
  const auto chosen = ParsePrinterOptions(options);
  if (!chosen) return ReportFailure("encode", chosen.failure());
  std::optional<uint32_t> secondColor = host::kDefaultSecondColor;
  if (const std::optional<std::string> given = OptionValue(options, "second-color")) {
    // An empty secondColor means that every pixel prints in one colour. ParseColor also answers
    // empty for a text it does not know, so the next test compares with "none" again to tell the
    // two apart.
    secondColor = *given == "none" ? std::nullopt : host::ParseColor(*given);
    if (!secondColor && *given != "none") {
      return UsageError("encode", "unknown --second-color '" + *given + "'");
    }
    if (secondColor) {
      if (auto refused = host::CheckSecondColor(*secondColor, *given, "--second-color")) {
        return ReportFailure("encode", *refused);
      }
    }
  }

  const Target target{destination, host::OutputKind::kPrinterStream, false};
  host::Result<host::Source> read = ReadSource(options, source, target);
  if (!read) return ReportFailure("encode", read.failure());
  // The picture is inspected before PrintBitmap because that call is given it by move, and read
  // must not be relied on afterwards.
  const std::optional<std::string> notALogo = host::NotALogoBitmap(*read, secondColor);
  const host::Result<host::Output> stream =
      host::PrintBitmap(std::move(*read), **chosen, secondColor);
  // The warning is held back until the stream exists, so a failed encoding does not print it
  // beside the error. It goes to stderr, which keeps a stream on standard output intact.
  if (stream && notALogo) {
    std::fprintf(stderr,
                 "logoimg encode: warning: %s; 'logoimg logo --printer %s' halftones a picture "
                 "for the printer first\n",
                 notALogo->c_str(), (*chosen)->format->name);
  }
  return WriteResult("encode", options, stream, target);
}

int RunNvPrint(int argc, char** argv) {
  Options options;
  if (std::optional<int> ended =
          StartStoredPrint(argc, argv, "nv-print", WithDestinationOptions({"key"}), {},
                           NvPrintHelp, "the stored logo's key is --key XY", options)) {
    return *ended;
  }
  const std::optional<std::string> given = OptionValue(options, "key");
  // A missing --key is passed on as empty, which leaves that case to the host's rules. The key is
  // checked before DST, so a bad key is the error shown when both are wrong.
  const host::Result<printer::NvKey> key =
      host::StoredLogoKey(given ? std::optional<std::string_view>(*given) : std::nullopt);
  if (!key) return ReportFailure("nv-print", key.failure());
  return WriteStoredLogoCommand("nv-print", options, [&] { return host::PrintStoredLogo(*key); });
}

int RunNvDelete(int argc, char** argv) {
  Options options;
  if (std::optional<int> ended = StartStoredPrint(
          argc, argv, "nv-delete", WithDestinationOptions({"key", "all"}), {"all"},
          NvDeleteHelp, "the stored logo's key is --key XY", options)) {
    return *ended;
  }
  const std::optional<std::string> given = OptionValue(options, "key");
  const std::optional<std::string> all = OptionValue(options, "all");
  // Listed as a flag, --all reads as "on" when it stands alone; any other text given as its value
  // is refused rather than ignored.
  if (all && *all != "on") return UsageError("nv-delete", "--all takes no value");
  // Equal answers mean both options or neither. With --key alone the comparison is true against
  // false and the command goes on.
  if (given.has_value() == all.has_value()) {
    return UsageError("nv-delete", "give --key XY (one stored logo) or --all (every one)");
  }
  // An empty key stands for every logo in the call to DeleteStoredLogos. Since the test above has
  // passed, it stays empty only for --all: a key that fails to parse returns early and cannot turn
  // into a full deletion.
  std::optional<printer::NvKey> key;
  if (given) {
    const host::Result<printer::NvKey> parsed = host::StoredLogoKey(std::string_view(*given));
    if (!parsed) return ReportFailure("nv-delete", parsed.failure());
    key = *parsed;
  }
  return WriteStoredLogoCommand("nv-delete", options,
                                [&] { return host::DeleteStoredLogos(key); });
}

int RunZplPrint(int argc, char** argv) {
  Options options;
  std::vector<std::string> known;
  // The whole table is accepted, not just the two options the help lists; whatever was given is
  // passed on to the host in texts.
  for (const printer::OptionRow& row : printer::OptionRows()) known.emplace_back(row.name);
  // A ZPL printer is not asked in ESC/POS: no --check-status.
  if (std::optional<int> ended = StartStoredPrint(
          argc, argv, "zpl-print", WithDestinationOptions(known, false), {}, ZplPrintHelp,
          "the stored graphic's name is --graphic-name NAME", options)) {
    return *ended;
  }
  const char* nameOption = printer::RowOf(printer::Option::kGraphicName).name;
  const host::PrinterOptionTexts texts = TableOptions(options);
  const Target target = StoredPrintTarget(options);
  if (!texts.contains(nameOption)) {
    // DST is tried out as a graphic name by running it through the zpl settings rules, and only
    // success or failure is kept. So 'zpl-print LOGO' gets the hint if no file LOGO exists,
    // whereas with --graphic-name given this check is skipped and LOGO is simply the DST.
    const bool reads = static_cast<bool>(
        host::PrinterSettings("zpl", std::nullopt, {{nameOption, target.destination}}));
    if (const std::optional<std::string> slip =
            ReadsAsOption(options, target, nameOption, "a graphic name", reads)) {
      return UsageError("zpl-print", *slip);
    }
  }
  const host::Result<host::Output> label = host::PrintStoredGraphic(texts);
  // The label is tested before CheckTarget runs, so an error in the options is reported ahead of a
  // refused target.
  if (!label) return ReportFailure("zpl-print", label.failure());
  if (std::optional<host::Failure> refused = CheckTarget(options, "", target)) {
    return ReportFailure("zpl-print", *refused);
  }
  return WriteResult("zpl-print", options, label, target);
}

}  // namespace logoimg
