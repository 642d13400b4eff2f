/*
 * Turns a format's name and a map of option texts into the settings the encoder takes, and
 * describes those options as JSON. ParseSettings does the work for both PrinterSettings and
 * PrintStoredGraphic: ApplyPreset first takes paper and label out of a copy of the texts, then
 * each text left is looked up in the encoder's option table, checked against the format and set.
 * The first problem ends the parse with a failure that names what is accepted. The two callers
 * turn a failed allocation into a MemoryError.
 */
#include "host/printer_options.h"

#include <new>
#include <vector>

#include "host/json_text.h"
#include "host/paper_presets.h"
#include "host/vocabulary.h"
#include "platform/word_list.h"

namespace dedovezir::host {
namespace {

Failure ByOption(std::string message) { return {Status::ParamError, std::move(message), true}; }

std::string Joined(const std::vector<std::string>& names, const char* last) {
  return platform::JoinedWords(names, last);
}

// Serves both the refusals and the JSON description, so the two name the same formats.
std::vector<std::string> FormatsTaking(printer::Option option) {
  std::vector<std::string> names;
  for (const printer::FormatRow& row : printer::Formats()) {
    if (printer::Takes(&row, option)) names.emplace_back(row.name);
  }
  return names;
}

// paper and label are added by hand because ApplyPreset handles them, not the option table.
std::string AllOptionNames() {
  std::vector<std::string> names;
  for (const printer::OptionRow& row : printer::OptionRows()) names.emplace_back(row.name);
  names.emplace_back(kPaperOption);
  names.emplace_back(kLabelOption);
  return Joined(names, " or ");
}

std::vector<std::string> FormatsPrinting(bool labels) {
  std::vector<std::string> names;
  for (const printer::FormatRow& row : printer::Formats()) {
    if (PrintsLabels(&row) == labels) names.emplace_back(row.name);
  }
  return names;
}

// Removes the entry as it hands the value over, so the table lookup in ParseSettings does not meet
// it again. An entry with empty text still counts as given, unlike a missing one.
std::optional<std::string> Take(PrinterOptionTexts& texts, const char* name) {
  const auto it = texts.find(name);
  if (it == texts.end()) return std::nullopt;
  std::string value = std::move(it->second);
  texts.erase(it);
  return value;
}

// paper or label (with dpi) into the paper's width and the label's height of `chosen`; dpi
// stays among `texts` for a format whose stream takes it.
std::optional<Failure> ApplyPreset(printer::EncodeOptions& chosen, PrinterOptionTexts& texts) {
  const std::optional<std::string> paper = Take(texts, kPaperOption);
  const std::optional<std::string> label = Take(texts, kLabelOption);
  // Only looked up, not taken, since a format may need it for its own stream; the search follows
  // both Takes, so their erasures cannot disturb the iterator.
  const auto dpi = texts.find(kDpiOption);
  const bool takesDpi = printer::Takes(chosen.format, printer::Option::kDpi);
  const std::string name = chosen.format->name;
  const bool labels = PrintsLabels(chosen.format);
  // Without a preset, dpi has a use only where the format's stream takes it; there it stays for
  // ParseSettings to set.
  if (!paper && !label) {
    if (dpi == texts.end() || takesDpi) return std::nullopt;
    return ByOption("dpi applies to the printer format " +
                    Joined(FormatsTaking(printer::Option::kDpi), " or ") + ", or with " +
                    (labels ? "label" : "paper") + "; " + name + " takes it with " +
                    (labels ? "label" : "paper") + " only");
  }
  // With paper and label both given, one of the next two checks always refuses, since a format is
  // either for labels or for receipts.
  if (paper && labels) {
    return ByOption("paper is for the receipt formats (" + Joined(FormatsPrinting(false), " or ") +
                    "); " + name + " takes label, " + kLabelRule);
  }
  if (label && !labels) {
    return ByOption("label is for the label formats (" + Joined(FormatsPrinting(true), " or ") +
                    "); " + name + " takes paper");
  }
  // A view into the map's own text, so the entry must outlive the PresetSize call; it is erased
  // only further down.
  const std::optional<std::string_view> dpiText =
      dpi == texts.end() ? std::nullopt : std::optional<std::string_view>(dpi->second);
  const Result<PresetDots> dots =
      PresetSize(paper ? std::optional<std::string_view>(*paper) : std::nullopt,
                 label ? std::optional<std::string_view>(*label) : std::nullopt, dpiText);
  if (!dots) return dots.failure();
  // For paper the height is 0, which leaves labelHeight at 0.
  chosen.paperWidth = dots->width;
  chosen.labelHeight = dots->height;
  // Here dpi has done its work in the preset; left in, it would be refused by ParseSettings as an
  // option the format does not take.
  if (!takesDpi && dpi != texts.end()) texts.erase(dpi);
  return std::nullopt;
}

Result<printer::EncodeOptions> ParseSettings(std::string_view format,
                                             std::optional<std::string_view> key,
                                             const PrinterOptionTexts& options) {
  Result<printer::EncodeOptions> chosen = PrinterOptions(format, key);
  if (!chosen) return chosen;
  // A copy, because ApplyPreset erases what it uses and the caller's map is const.
  PrinterOptionTexts rest = options;
  if (std::optional<Failure> refused = ApplyPreset(*chosen, rest)) return *refused;
  for (const auto& [name, text] : rest) {
    const printer::OptionRow* row = printer::FindOption(name);
    if (row == nullptr) {
      return ByOption("unknown printer option '" + name + "' (" + AllOptionNames() + ")");
    }
    if (!printer::Takes(chosen->format, row->option)) {
      const std::string taken = PrinterOptionNames(chosen->format);
      return ByOption(std::string(row->name) + " applies to the printer format " +
                      Joined(FormatsTaking(row->option), " or ") + " only; " +
                      chosen->format->name +
                      (taken.empty() ? " takes no options" : " takes " + taken));
    }
    // SetOption answers with the problem in words, or an empty string once the value is stored.
    if (const std::string problem = printer::SetOption(*chosen, *row, text); !problem.empty()) {
      return ByOption(problem);
    }
  }
  return chosen;
}

Failure OutOfMemory() { return {Status::MemoryError, "not enough memory for the printer options"}; }

}  // namespace

// A list of choices comes before a rule, and a rule before the numeric range;
// DescribePrinterOptions chooses in the same order. PresetSize also uses these words when it
// refuses a label's dpi.
std::string PrinterOptionValues(const printer::OptionRow& option) {
  if (!option.choices.empty()) {
    return Joined(std::vector<std::string>(option.choices.begin(), option.choices.end()), " or ");
  }
  if (option.rule != nullptr) return option.rule;
  return "a number from " + std::to_string(option.min) + " to " + std::to_string(option.max);
}

// Covers the table's options only, without paper or label. ParseSettings tests the result for
// empty to word a format that takes none.
std::string PrinterOptionNames(printer::Format format) {
  std::vector<std::string> names;
  for (const printer::OptionRow& row : printer::OptionRows()) {
    if (printer::Takes(format, row.option)) names.emplace_back(row.name);
  }
  return Joined(names, " and ");
}

Result<printer::EncodeOptions> PrinterSettings(std::string_view format,
                                               std::optional<std::string_view> key,
                                               const PrinterOptionTexts& options) {
  try {
    Result<printer::EncodeOptions> chosen = ParseSettings(format, key, options);
    if (!chosen) return chosen;
    // ParseSettings accepts the texts one by one; this check sees the finished set, with the dots
    // a preset put in.
    if (const printer::Encoded fits = printer::CheckOptions(*chosen); !fits) {
      return ByOption(fits.message);
    }
    return chosen;
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

// The format is fixed to "zpl" with no key, so label and the options of that format apply and
// paper is refused if ZPL prints labels. The finished settings go straight to StoredGraphicLabel,
// whose message becomes the failure.
Result<Output> PrintStoredGraphic(const PrinterOptionTexts& options) {
  try {
    Result<printer::EncodeOptions> chosen = ParseSettings("zpl", std::nullopt, options);
    if (!chosen) return chosen.failure();
    printer::Encoded encoded = printer::StoredGraphicLabel(*chosen);
    if (!encoded) return ByOption(encoded.message);
    return Output(std::move(encoded.bytes));
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

std::string DescribePrinterOptions() {
  std::string rows = JsonList(printer::OptionRows(), [](const printer::OptionRow& row) {
    JsonObject option;
    option.Add("name", JsonQuoted(row.name))
        .Add("summary", JsonQuoted(row.summary))
        .Add("formats", JsonNames(FormatsTaking(row.option)));
    if (!row.choices.empty()) {
      option.Add("choices", JsonNames(row.choices));
    } else if (row.rule != nullptr) {
      option.Add("rule", JsonQuoted(row.rule));
    } else {
      option.Add("min", JsonNumber(row.min)).Add("max", JsonNumber(row.max));
    }
    if (row.flag) option.Add("flag", JsonFlag(true));
    return option.Add("default", JsonQuoted(row.defaultValue)).Close();
  });
  // The presets, after the table's options.
  std::vector<std::string> papers;
  for (const PaperPreset& paper : PaperPresets()) papers.emplace_back(paper.name);
  // Reopens the finished array to append two objects: "[a,b]" loses its bracket, gains ",paper"
  // and ",label", and is closed again at the end. The comma that follows relies on the option
  // table having at least one row.
  rows.pop_back();
  rows += ',';
  rows += JsonObject()
              .Add("name", JsonQuoted(kPaperOption))
              .Add("summary", JsonQuoted("the receipt paper: its printable dots across at dpi "
                                         "(180, 203 or 300; any format takes dpi with paper) "
                                         "set the logo's width and the paper's edge"))
              .Add("formats", JsonNames(FormatsPrinting(false)))
              .Add("choices", JsonNames(papers))
              .Add("default", JsonQuoted(""))
              .Close();
  rows += ',';
  rows += JsonObject()
              .Add("name", JsonQuoted(kLabelOption))
              .Add("summary", JsonQuoted("the label's size: its dots at dpi (any format takes "
                                         "dpi with label) set the logo's size, the label's "
                                         "edges and the logo's place"))
              .Add("formats", JsonNames(FormatsPrinting(true)))
              .Add("rule", JsonQuoted(kLabelRule))
              .Add("default", JsonQuoted(""))
              .Close();
  rows += ']';
  return rows;
}

// Ends with exactly one of label and paper. dpi is listed only when the format's own stream takes
// it, although any format accepts it beside its preset.
std::string DescribeFormatOptions(printer::Format format) {
  std::vector<std::string> names;
  for (const printer::OptionRow& row : printer::OptionRows()) {
    if (printer::Takes(format, row.option)) names.emplace_back(row.name);
  }
  names.emplace_back(PrintsLabels(format) ? kLabelOption : kPaperOption);
  return JsonNames(names);
}

}  // namespace dedovezir::host
