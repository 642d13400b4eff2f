/*
 * Builds the pieces of the help and version texts as strings and prints nothing itself. Indented
 * items and paragraphs go through HelpItem or HelpParagraph, and both leave the line breaking to
 * Wrapped. The other functions walk the host's tables of formats, colours, halftone methods,
 * papers and printer options on each call, so a new table row shows up without a change here.
 * Where a list has its own column, a first pass measures the longest name and a second pass writes
 * the rows.
 */
#include "help_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli.h"
#include "host/paper_presets.h"
#include "host/source_formats.h"
#include "host/tone_choice.h"
#include "host/vocabulary.h"

namespace logoimg {
namespace {

namespace printer = dedovezir::printer;

// The help's lines are at most this wide.
constexpr size_t kWidth = 90;

// `text` as lines of at most kWidth columns, each after `column` columns of the line it is
// on; the first line's start is already written.
std::string Wrapped(std::string_view text, size_t column, size_t firstAt) {
  // Greedy filling: `at` counts the columns used on the current line, and a word goes on it while
  // the space and the word still fit. At column 80 a word of 9 letters ends at 90 and stays; one
  // of 10 starts a new line.
  std::string out;
  size_t at = firstAt;
  bool lineEmpty = true;
  size_t start = 0;
  while (start < text.size()) {
    const size_t space = text.find(' ', start);
    const size_t end = space == std::string_view::npos ? text.size() : space;
    const std::string_view word = text.substr(start, end - start);
    // Steps over the space. After the last word this is one past the end of the text, which ends
    // the loop.
    start = end + 1;
    // Two spaces in a row give an empty word; skipping it makes them count as one.
    if (word.empty()) continue;
    // The break needs a word already on the line. A word too long for any line is therefore
    // written whole and runs past the limit, instead of leaving an empty line before it.
    if (!lineEmpty && at + 1 + word.size() > kWidth) {
      out += '\n';
      out.append(column, ' ');
      at = column;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++at;
    }
    out += word;
    at += word.size();
    lineEmpty = false;
  }
  // The newline is added for empty text too, so every item and paragraph ends its own line.
  return out + "\n";
}

// A maxHeight of 0 stands for no height limit to state, so only the width is named: 576 and 0 give
// "at most 576 dots across".
std::string Limits(const printer::FormatLimits& limits) {
  if (limits.maxHeight == 0) return "at most " + std::to_string(limits.maxWidth) + " dots across";
  return "at most " + std::to_string(limits.maxWidth) + " x " + std::to_string(limits.maxHeight) +
         " dots";
}

// The buffer is ample: "0x", at most 8 digits for 32 bits and the final null take 11 characters.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::string HelpItem(std::string_view label, std::string_view text, size_t indent,
                     size_t labelWidth) {
  const size_t column = indent + labelWidth;
  std::string out(indent, ' ');
  out += label;
  // The + 1 asks for at least one space between label and text. With indent 2 and width 16 the
  // text starts after 18 columns: "--halftone M" ends at 14 and is padded, while "--stretch
  // off|on" ends at 18 and sends its text to the next line. An empty label never takes this
  // branch, so it gives plain text in the text column.
  if (out.size() + 1 > column && !label.empty()) {
    out += '\n';
    out.append(column, ' ');
  } else {
    out.resize(column, ' ');
  }
  // Both branches leave the line exactly `column` wide, which is the starting position Wrapped has
  // to be told.
  return out + Wrapped(text, column, column);
}

std::string HelpParagraph(std::string_view text, size_t indent) {
  std::string out(indent, ' ');
  return out + Wrapped(text, indent, indent);
}

std::string SourceFormatsHelp() {
  std::string help = HelpParagraph(
      "Prepares logo pictures for printing in one or two print colours. SRC is a picture file, "
      "recognised by its content whatever its name:");
  size_t width = 0;
  for (const host::SourceFormat& format : host::SourceFormats()) {
    // The 2 is the gap after the longest name, and it keeps that name on the same line as its
    // summary: a longest name of 4 letters gives a column of 6.
    width = std::max(width, std::string_view(format.name).size() + 2);
  }
  for (const host::SourceFormat& format : host::SourceFormats()) {
    help += HelpItem(format.name, format.summary, 2, width);
  }
  return help;
}

std::vector<std::string> PrintingColors() {
  std::vector<std::string> names;
  for (const host::NamedColor& color : host::ColorNames()) {
    if (host::PrintsAsItself(color.value)) names.emplace_back(color.name);
  }
  return names;
}

std::string PrintingColorValues() {
  std::vector<std::string> names;
  for (const host::NamedColor& color : host::ColorNames()) {
    if (!host::PrintsAsItself(color.value)) continue;
    names.emplace_back(color.name);
    // Zero is shown by name alone; the other values follow their name in brackets, without leading
    // zeros.
    if (color.value != 0) names.back() += " (" + Hex(color.value) + ")";
  }
  return JoinedList(names, "and");
}

std::vector<std::string> AllColors() {
  std::vector<std::string> names;
  for (const host::NamedColor& color : host::ColorNames()) names.emplace_back(color.name);
  return names;
}

std::string CommaList(const std::vector<std::string>& items) {
  std::string list;
  // The separator goes before each item once the list has text, so there is none at the start or
  // the end. An empty vector gives an empty string.
  for (const std::string& item : items) list += (list.empty() ? "" : ", ") + item;
  return list;
}

// The first table entry with this value wins. A value with no name is padded to six digits, unlike
// in Hex: 0xFF would become 0x0000FF.
std::string ColorName(uint32_t value) {
  for (const host::NamedColor& color : host::ColorNames()) {
    if (color.value == value) return color.name;
  }
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(value));
  return text;
}

// The first loop does two jobs: it finds the names of the default and of the ordered dither by
// their values, and it measures the label column. The sentence about the defaults thus follows the
// table when a method is renamed.
std::string HalftoneOptionHelp() {
  std::string defaultName, ditherName;
  size_t width = 0;
  for (const host::HalftoneName& halftone : host::Halftones()) {
    if (halftone.value == host::kDefaultHalftone) defaultName = halftone.name;
    if (halftone.value == LOGOIMG_HALFTONE_ORDERED_DITHER) ditherName = halftone.name;
    // The 5 covers the space and two brackets around the number plus a gap of 2. A name of 8
    // letters with a one-digit value makes a label of 12 and a column of 14.
    width = std::max(width, std::string_view(halftone.name).size() +
                                std::to_string(halftone.value).size() + 5);
  }
  std::string text = "how the picture becomes dots. Default: ";
  text += defaultName;
  text += ", the method that keeps the tones of logos and photos best (bench/RESULTS.md "
          "measures them all); --halftone ";
  text += ditherName;
  text += " makes what the library's four C functions make, the default before 1.1:";
  std::string help = HelpItem("--halftone M", text, 2, 16);
  for (const host::HalftoneName& halftone : host::Halftones()) {
    // The option's own text starts at column 18 (2 + 16), so an indent of 20 sets the methods two
    // columns inside it.
    help += HelpItem(std::string(halftone.name) + " (" + std::to_string(halftone.value) + ")",
                     halftone.summary, 20, width);
  }
  return help;
}

std::string ToneOptionsHelp() {
  // By the formula, the mid grey 128 gets about 50% ink at G = 100 and about 75% at G = 200, so a
  // larger G prints darker.
  std::string gamma =
      "the tone-keeping methods' tone curve: a grey v (0 black to 255 white) gets the ink "
      "cover 1 - (v / 255)^(G / 100). G is a whole number from ";
  gamma += std::to_string(host::kMinGamma);
  gamma += " to ";
  gamma += std::to_string(host::kMaxGamma);
  // Each named gamma is offered as a further choice after the range, in the form ", or NAME
  // (VALUE: SUMMARY)".
  for (const host::NamedGamma& named : host::GammaNames()) {
    gamma += ", or ";
    gamma += named.name;
    gamma += " (";
    gamma += std::to_string(named.value);
    gamma += ": ";
    gamma += named.summary;
    gamma += ")";
  }
  gamma += ". Default ";
  gamma += std::to_string(host::kDefaultGamma);
  gamma += ", the usual convention of dithering tools: printers' dots spread beyond their "
           "cells, so linear light, which darkens the mid-tones, prints them darker still; "
           "below 100 lightens them further against that spread";
  std::string stretch =
      "one levels stretch for all three channels alike (the darkest channel value to black, "
      "the lightest to white), which keeps the colours' relations. Default ";
  stretch += host::kDefaultStretch ? host::kStretchOn : host::kStretchOff;
  stretch += ": it changes the picture's tones";
  std::vector<std::string> exportMethods;
  for (const host::HalftoneName& halftone : host::Halftones()) {
    // The methods that refuse the tone options are picked by their pipeline, not by name, so a
    // method added to that pipeline joins the sentence below.
    if (halftone.pipeline == host::HalftonePipeline::kExport) {
      exportMethods.emplace_back(halftone.name);
    }
  }
  std::string refused = "Given with ";
  refused += JoinedList(exportMethods);
  refused += ", --gamma and --stretch are refused: those methods have neither.";
  // The 18 equals the indent and label width of the two items above, which puts the closing
  // paragraph under their texts.
  return HelpItem("--gamma G", gamma, 2, 16) + HelpItem("--stretch off|on", stretch, 2, 16) +
         HelpParagraph(refused, 18);
}

std::string PrinterOptionsHelp() {
  constexpr size_t kLabelWidth = 18;
  std::string help =
      HelpItem("--printer FORMAT", "the printer command stream to write:", 2, kLabelWidth);
  size_t nameWidth = 0;
  std::vector<std::string> twoColors, keyed;
  // Collects in one pass what the later text needs: the widest name, the formats with two colours
  // and those that take a key.
  for (const printer::FormatRow& row : printer::Formats()) {
    nameWidth = std::max(nameWidth, std::string_view(row.name).size() + 2);
    if (row.twoColors) twoColors.emplace_back(row.name);
    if (row.takesKey) keyed.emplace_back(row.name);
  }
  for (const printer::FormatRow& row : printer::Formats()) {
    std::string text = std::string(row.summary) + "; " + Limits(row.limits);
    // The limits for two colours are added only where they differ in width or height, so a format
    // with one set of limits does not state it twice.
    if (row.twoColors && (row.twoColorLimits.maxWidth != row.limits.maxWidth ||
                          row.twoColorLimits.maxHeight != row.limits.maxHeight)) {
      text += ", in two colours " + Limits(row.twoColorLimits);
    }
    help += HelpItem(row.name, text, kLabelWidth + 4, nameWidth);
  }
  help += HelpItem("",
                   "Only " + JoinedList(twoColors, "and") +
                       " print two colours. DST '-' writes to standard output",
                   2, kLabelWidth);
  const printer::NvKey key = printer::kDefaultNvKey;
  help += HelpItem("--key XY",
                   "the key under which " + JoinedList(keyed) + " stores the logo: " +
                       printer::kNvKeyRule + " (default " + std::string(key.begin(), key.end()) +
                       ")",
                   2, kLabelWidth);
  help += HelpItem("", "Each format takes some of the options below (an option for another "
                       "format is refused):",
                   2, kLabelWidth);
  // The empty summary selects the one in the table, and `true` adds the formats that take the
  // option.
  for (const printer::OptionRow& row : printer::OptionRows()) {
    help += PrinterOptionHelp(row, kLabelWidth, {}, true);
  }
  std::vector<std::string> papers, dpis;
  for (const host::PaperPreset& paper : host::PaperPresets()) papers.emplace_back(paper.name);
  for (const uint32_t dpi : host::PresetDpis()) dpis.push_back(std::to_string(dpi));
  // Joins the paper names with '|' into the label. Once the whole label passes 17 characters,
  // HelpItem moves the text to the next line.
  std::string paperLabel = "--paper ";
  for (size_t i = 0; i < papers.size(); ++i) {
    if (i > 0) paperLabel += '|';
    paperLabel += papers[i];
  }
  std::string dots;
  for (const host::PaperPreset& paper : host::PaperPresets()) {
    if (!dots.empty()) dots += ", ";
    dots += paper.name;
    dots += ' ';
    // The widths run in the order of PresetDpis, the same order as the list of dpi values in the
    // text, so the n-th number belongs to the n-th dpi.
    for (size_t i = 0; i < host::PresetDpis().size(); ++i) {
      if (i > 0) dots += '/';
      dots += std::to_string(host::PaperDots(paper, host::PresetDpis()[i]));
    }
  }
  help += HelpItem(paperLabel,
                   "receipt paper, for the receipt formats: its printable dots across at --dpi " +
                       JoinedList(dpis) + " (default " + std::to_string(printer::kDefaultDpi) +
                       ") are the logo's width when --width and --height are not given, the "
                       "width --align aligns against, and the widest picture taken (" + dots +
                       " dots at " + JoinedList(dpis, "and") + " dpi)",
                   2, kLabelWidth);
  help += HelpItem(std::string("--label WxH"),
                   std::string("a label, for the label formats: ") + host::kLabelRule +
                       "; its dots at --dpi (any the format takes) are the label's size in the "
                       "stream, the largest logo in the picture's proportions when --width and "
                       "--height are not given, and what --align places the logo on",
                   2, kLabelWidth);
  return help;
}

// The label takes the first form that applies: a flag stands alone, choices are joined with '|',
// an option with a rule shows a word from its name, and the rest show N. The order matters, since
// an option with choices never reaches the test for a rule.
std::string PrinterOptionHelp(const printer::OptionRow& option, size_t labelWidth,
                              std::string_view summary, bool formats) {
  std::string label = std::string("--") + option.name + " ";
  if (option.flag) {
    label.pop_back();  // on alone; --NAME=off is the default
  } else if (!option.choices.empty()) {
    for (size_t i = 0; i < option.choices.size(); ++i) {
      if (i > 0) label += '|';
      label += option.choices[i];
    }
  } else if (option.rule != nullptr) {
    // The last word of the option's name: --graphic-name NAME.
    const std::string_view name = option.name;
    // For a name without a dash, rfind gives npos and npos + 1 wraps to 0, so the whole name is
    // used. Only the letters a to z are raised, whatever the locale.
    for (const char c : name.substr(name.rfind('-') + 1)) {
      label += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
  } else {
    label += "N";
  }
  // The label shows the choices; a range or a rule is said in words.
  std::string text(summary.empty() ? option.summary : summary);
  if (option.choices.empty()) text += ": " + host::PrinterOptionValues(option);
  // The default is read through the pointer, so a table row without one needs an empty string
  // here, not null.
  if (*option.defaultValue != '\0') text += std::string(" (default ") + option.defaultValue + ")";
  if (formats) {
    std::vector<std::string> names;
    for (const printer::FormatRow& row : printer::Formats()) {
      if (printer::Takes(&row, option.option)) names.emplace_back(row.name);
    }
    text += "; for " + JoinedList(names, "and");
  }
  return HelpItem(label, text, 2, labelWidth);
}

std::string MaxPixelsOptionHelp(size_t labelWidth) {
  return HelpItem(std::string("--") + kMaxPixelsOption + " N",
                  "refuse a source of more than N pixels (default " +
                      std::to_string(host::kDefaultMaxPixels) + ")",
                  2, labelWidth);
}

std::string ForceOptionHelp(size_t labelWidth) {
  return HelpItem("--force",
                  "write all the same where a slip is suspected: over a picture that the output "
                  "is not (a bitmap may replace a BMP, a printer stream no picture), over the "
                  "source itself, binary output to a terminal",
                  2, labelWidth);
}

// The lists are not wrapped, so each stays on one line however many formats there are.
std::string VersionText() {
  std::vector<std::string> sources;
  for (const host::SourceFormat& format : host::SourceFormats()) sources.emplace_back(format.name);
  std::vector<std::string> printers;
  for (const printer::FormatRow& row : printer::Formats()) printers.emplace_back(row.name);
  std::string text = "logoimg ";
  text += kVersion;
  text += "\nsources: ";
  text += CommaList(sources);
  text += "\nprinter formats: ";
  text += CommaList(printers);
  text += "\n";
  return text;
}

}  // namespace logoimg
