// The options beyond format and key, one row each, and their values from text. Which formats
// take an option is each format's row (FormatRow::options); front ends name, list and check
// the options from these rows.
#include <charconv>

#include "printer/printer_encoder.h"
#include "platform/word_list.h"

namespace dedovezir::printer {
namespace {

// The position in this array is the value: SetOption casts the index of the matching word straight
// to ZplCompression, so "z64" at index 2 becomes kZ64. Reordering the words or the enumeration
// alone would silently select another compression.
constexpr const char* kCompressions[] = {"none", "acs", "z64"};  // ZplCompression's order
// Index 1 is "on"; SetOption tests for exactly that index, so the two words must stay in this
// order.
constexpr const char* kOffOn[] = {"off", "on"};
constexpr const char* kCpclForms[] = {"hex", "binary"};  // CpclForm's order
// Without a word for kNone the indexes run one behind the enumeration, and SetOption adds 1:
// "center" is index 1 here and value 2, kCenter.
constexpr const char* kAligns[] = {"left", "center", "right"};  // Align's order after kNone

// SetOption tells a row's kind by which field is filled: choices first, then rule, otherwise a
// number in [min, max]. Choice and name rows therefore leave both bounds 0, and a number row must
// leave choices empty and rule null. The default texts repeat the initialisers of EncodeOptions,
// such as "203" for kDefaultDpi, and have to change together with them.
constexpr OptionRow kOptions[] = {
    {Option::kDpi, "dpi",
     "the printer's dots per inch: TSPL's label size in mm and CPCL's resolution", 100, 600,
     {}, nullptr, "203"},
    {Option::kBandRows, "band-rows",
     "rows per GS v 0 command, for printers that need smaller bands", 1, 255, {}, nullptr,
     "255"},
    {Option::kCompression, "compression",
     "the graphic's data: none (hexadecimal), acs (run lengths, any ZPL printer) or z64 "
     "(zlib and base64, smallest; not every printer takes it)",
     0, 0, kCompressions, nullptr, "none"},
    {Option::kGraphicName, "graphic-name",
     "store the graphic in the printer under this name (~DG) instead of printing it; a "
     "label prints it by name",
     0, 0, {}, kGraphicNameRule, ""},
    {Option::kFragment, "fragment",
     "the graphic command alone, without the label around it, for a label of one's own", 0,
     0, kOffOn, nullptr, "off"},
    {Option::kLabelSize, "label-size", "the label's width and length (^PW, ^LL) from the picture",
     0, 0, kOffOn, nullptr, "off"},
    {Option::kCpclForm, "cpcl-form", "the graphic's data: hex (EG) or binary (CG, half the bytes)",
     0, 0, kCpclForms, nullptr, "hex"},
    {Option::kAlign, "align",
     "the logo's place across the paper or the label: the receipt language's alignment "
     "command, white dots beside the logo where it has none, or a label's position fields",
     0, 0, kAligns, nullptr, ""},
    {Option::kInit, "init", "initialise the printer before the logo (ESC @)", 0, 0, kOffOn,
     nullptr, "off", true},
    {Option::kFeed, "feed", "lines to feed after the logo", 0, 255, {}, nullptr, "0"},
    {Option::kCut, "cut", "feed the paper to the cutter and cut it after the logo", 0, 0,
     kOffOn, nullptr, "off", true},
};

// "a, b or c".
std::string Choices(std::span<const char* const> choices) {
  return platform::JoinedWords(choices);
}

// The match is exact and case-sensitive, with no abbreviations: "acs" gives 1 for compression,
// "ACS" gives nullopt.
std::optional<size_t> ChoiceIndex(const OptionRow& row, std::string_view text) {
  for (size_t i = 0; i < row.choices.size(); ++i) {
    if (text == row.choices[i]) return i;
  }
  return std::nullopt;
}

// Plain ASCII ranges keep the answer independent of the locale and turn down bytes of accented
// letters.
bool IsAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::span<const OptionRow> OptionRows() { return kOptions; }

// The pointer refers to the static table and stays valid for the whole run; an unknown name gives
// nullptr, which the caller must test.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// The search goes by the option field, so rows may be listed in another order than the
// enumeration.
const OptionRow& RowOf(Option option) {
  for (const OptionRow& row : kOptions) {
    if (row.option == option) return row;
  }
  return kOptions[0];  // every option has a row
}

std::optional<std::string> ParseGraphicName(std::string_view text) {
  std::string device = "R:";
  // A second character ':' marks a device prefix, which must be one of the four capital letters;
  // "e:LOGO" is refused, not corrected. Without a prefix the device stays "R:".
  if (text.size() >= 2 && text[1] == ':') {
    if (text[0] != 'R' && text[0] != 'E' && text[0] != 'B' && text[0] != 'A') return std::nullopt;
    device = std::string(text.substr(0, 2));
    text.remove_prefix(2);
  }
  // The extension goes only when something precedes it and it is in capitals. "E:LOGO.GRF" has
  // become "LOGO.GRF" by now and leaves "LOGO"; a bare ".GRF" keeps its dot and fails the letter
  // check below, as does "logo.grf".
  if (text.size() > 4 && text.substr(text.size() - 4) == ".GRF") text.remove_suffix(4);
  if (text.empty() || text.size() > 8) return std::nullopt;
  for (const char c : text) {
    if (!IsAlnum(c)) return std::nullopt;
  }
  // The result is the full form, and parsing it again gives the same text. OptionProblem relies on
  // this to recognise a name that has already been normalised.
  return device + std::string(text) + ".GRF";
}

std::string SetOption(EncodeOptions& options, const OptionRow& row, std::string_view text) {
  const std::string name = row.name;
  if (!row.choices.empty()) {
    const std::optional<size_t> index = ChoiceIndex(row, text);
    if (!index) {
      return name + " is " + Choices(row.choices) + ", not '" + std::string(text) + "'";
    }
    // Each option with choices needs a case here; one without would fall to default and report
    // success while setting nothing.
    switch (row.option) {
      case Option::kCompression:
        options.compression = static_cast<ZplCompression>(*index);
        if (options.compression == ZplCompression::kZ64 && !HasZ64()) {
          return "compression z64 needs zlib, which this build has none of: use acs";
        }
        break;
      case Option::kFragment: options.fragment = *index == 1; break;
      case Option::kLabelSize: options.labelSize = *index == 1; break;
      case Option::kCpclForm: options.cpclForm = static_cast<CpclForm>(*index); break;
      case Option::kAlign: options.align = static_cast<Align>(*index + 1); break;
      case Option::kInit: options.init = *index == 1; break;
      case Option::kCut: options.cut = *index == 1; break;
      default: break;
    }
    return "";
  }
  if (row.rule != nullptr) {
    const std::optional<std::string> parsed = ParseGraphicName(text);
    if (!parsed) return name + " must be " + row.rule + ", not '" + std::string(text) + "'";
    options.graphicName = *parsed;
    return "";
  }
  // from_chars takes no leading space or sign and reports overflow as an error. Comparing `at`
  // with the end turns down trailing text, so "12x" is refused although 12 was read.
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end || value < row.min || value > row.max) {
    return name + " is a number from " + std::to_string(row.min) + " to " +
           std::to_string(row.max) + ", not '" + std::string(text) + "'";
  }
  if (row.option == Option::kDpi) options.dpi = value;
  if (row.option == Option::kBandRows) options.bandRows = value;
  if (row.option == Option::kFeed) options.feed = value;
  return "";
}

}  // namespace dedovezir::printer
