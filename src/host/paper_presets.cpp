/*
 * Turns the words of a paper or label preset into printer dots and fits a logo to them. PresetSize
 * settles the resolution first, then looks the paper up in a fixed table or parses the label's
 * text into hundredths of its unit, all in integer arithmetic. PresetLogoSize takes the dots it
 * returns, where width 0 means no preset and height 0 no limit down the paper. The refusals and
 * the JSON description read the same tables.
 */
#include "host/paper_presets.h"

#include <vector>

#include "host/json_text.h"
#include "host/printer_options.h"
#include "host/vocabulary.h"
#include "platform/word_list.h"

namespace dedovezir::host {
namespace {

// Printable widths: 384, 576 and 832 dots at 203 dpi, the widths of the common print heads.
constexpr PaperPreset kPapers[] = {{"58mm", 48}, {"80mm", 72}, {"112mm", 104}};
constexpr uint32_t kDpis[] = {180, 203, 300};
// Checked before a label's dots are narrowed to 32 bits, so PresetLogoSize can cast them to
// int32_t without loss.
constexpr uint32_t kMaxLabelDots = 32000;  // the label languages' coordinate range

Failure ByOption(std::string message) { return {Status::ParamError, std::move(message), true}; }

std::string PaperNames() {
  std::vector<std::string> names;
  for (const PaperPreset& paper : kPapers) names.emplace_back(paper.name);
  return platform::JoinedWords(names);
}

std::string DpiNames() {
  std::vector<std::string> names;
  for (const uint32_t dpi : kDpis) names.push_back(std::to_string(dpi));
  return platform::JoinedWords(names);
}

// "12", "4.5", "2.25" as hundredths; at most 5 whole digits and 2 decimals.
std::optional<uint64_t> Hundredths(std::string_view text) {
  // The parts are gathered apart and the decimals counted: "4.5" and "4.05" both give whole 4 and
  // fraction 5, and only fractionDigits tells them apart.
  uint64_t whole = 0, fraction = 0;
  size_t wholeDigits = 0, fractionDigits = 0;
  bool point = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point) {
        if (++fractionDigits > 2) return std::nullopt;
        fraction = fraction * 10 + static_cast<uint64_t>(c - '0');
      } else {
        // Leading zeros count too, so "000012" is refused; the cap keeps the result at 9999999 or
        // less.
        if (++wholeDigits > 5) return std::nullopt;
        whole = whole * 10 + static_cast<uint64_t>(c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  // Refuses "", ".5" and "4."; a plain "0" passes and is left to PresetSize's range check.
  if (wholeDigits == 0 || (point && fractionDigits == 0)) return std::nullopt;
  // A single decimal is scaled to two: "4.5" has 5 x 10 = 50 and returns 450.
  for (size_t i = fractionDigits; i < 2; ++i) fraction *= 10;
  return whole * 100 + fraction;
}

struct LabelDots {
  uint64_t width;
  uint64_t height;
};

// A label's two sides in dots, or nullopt when the text breaks kLabelRule. Rounded to the
// nearest dot.
std::optional<LabelDots> ParseLabel(std::string_view text, uint32_t dpi) {
  uint64_t perHundredInches = 0;  // dots = hundredths x dpi / this
  // The unit comes once and holds for both sides: "4inx6in" leaves "4in" for Hundredths, which
  // refuses it.
  if (text.size() > 2 && text.substr(text.size() - 2) == "mm") {
    perHundredInches = 2540;  // hundredths of a millimetre per inch
  } else if (text.size() > 2 && text.substr(text.size() - 2) == "in") {
    perHundredInches = 100;
  } else {
    return std::nullopt;
  }
  text.remove_suffix(2);
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<uint64_t> width = Hundredths(text.substr(0, x));
  const std::optional<uint64_t> height = Hundredths(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  // At most 9999999 hundredths x 600 dpi: far inside 64 bits.
  const auto dots = [&](uint64_t size) {
    // Half the divisor is added before dividing. 100mm at 203 dpi: (2 x 10000 x 203 + 2540) / 5080
    // = 799; 4in: (2 x 400 x 203 + 100) / 200 = 812.
    return (2 * size * dpi + perHundredInches) / (2 * perHundredInches);
  };
  return LabelDots{dots(*width), dots(*height)};
}

std::vector<std::string> FormatNames(bool labels) {
  std::vector<std::string> names;
  for (const printer::FormatRow& row : printer::Formats()) {
    if (PrintsLabels(&row) == labels) names.emplace_back(row.name);
  }
  return names;
}

}  // namespace

std::span<const PaperPreset> PaperPresets() { return kPapers; }
std::span<const uint32_t> PresetDpis() { return kDpis; }

uint32_t PaperDots(const PaperPreset& paper, uint32_t dpi) {
  // mm x dpi / 25.4, rounded up, then up to a multiple of 8.
  const uint64_t dots = (uint64_t{paper.printableMm} * dpi * 10 + 253) / 254;
  // 80mm paper at 180 dpi: 72 x 180 x 10 / 254 is just over 510, so 511, then 512.
  return static_cast<uint32_t>((dots + 7) / 8 * 8);
}

// A row without framing marks a label format; `format` must point to a row.
bool PrintsLabels(printer::Format format) { return format->framing == nullptr; }

Result<PresetDots> PresetSize(std::optional<std::string_view> paper,
                              std::optional<std::string_view> label,
                              std::optional<std::string_view> dpiText) {
  if (paper && label) {
    return ByOption("paper is for receipt printers and label for label printers: give one");
  }
  uint32_t dpi = printer::kDefaultDpi;
  // A dpi is checked even when neither paper nor label is given, so a bad one is refused rather
  // than ignored.
  if (dpiText) {
    const printer::OptionRow& row = printer::RowOf(printer::Option::kDpi);
    std::optional<uint32_t> parsed;
    for (const uint32_t preset : kDpis) {
      if (*dpiText == std::to_string(preset)) parsed = preset;
    }
    // A label's dots follow any resolution the label languages take; paper is given for the
    // usual print heads only.
    printer::EncodeOptions probe;
    // The encoder's own setter judges the text on a throwaway set of options; an empty answer
    // means it was accepted, and only dpi is read back.
    if (!parsed && label && printer::SetOption(probe, row, *dpiText).empty()) parsed = probe.dpi;
    if (!parsed) {
      return ByOption("dpi is " + DpiNames() + (label ? " (or for a label " +
                                                            PrinterOptionValues(row) + ")"
                                                      : std::string()) +
                      ", not '" + std::string(*dpiText) + "'");
    }
    dpi = *parsed;
  }
  if (paper) {
    for (const PaperPreset& row : kPapers) {
      if (*paper == row.name) return PresetDots{PaperDots(row, dpi), 0};
    }
    return ByOption("paper is " + PaperNames() + ", not '" + std::string(*paper) + "'");
  }
  if (label) {
    const std::optional<LabelDots> dots = ParseLabel(*label, dpi);
    if (!dots) {
      return ByOption(std::string("label is ") + kLabelRule + ", not '" + std::string(*label) +
                      "'");
    }
    // Catches sides that round away as well as a typed 0: 0.01mm at 203 dpi is 0.08 of a dot and
    // becomes 0.
    if (dots->width == 0 || dots->height == 0 || dots->width > kMaxLabelDots ||
        dots->height > kMaxLabelDots) {
      return ByOption("label " + std::string(*label) + " at " + std::to_string(dpi) +
                      " dpi is not 1 to " + std::to_string(kMaxLabelDots) + " dots each way");
    }
    return PresetDots{static_cast<uint32_t>(dots->width), static_cast<uint32_t>(dots->height)};
  }
  return PresetDots{};
}

// A side given by the caller wins over the preset. Otherwise the logo is laid across the full
// width, and sized by height only if that is too tall for the label: a 400 x 800 picture on an 812
// x 1218 label would be 1624 tall, so it becomes 609 x 1218.
Result<PictureSize> PresetLogoSize(PresetDots preset, std::optional<int32_t> width,
                                   std::optional<int32_t> height, PictureSize own) {
  if (width || height || preset.width == 0) return LogoSize(width, height, own);
  Result<PictureSize> across = LogoSize(static_cast<int32_t>(preset.width), std::nullopt, own);
  if (!across || preset.height == 0 || across->height <= static_cast<int32_t>(preset.height)) {
    return across;
  }
  return LogoSize(std::nullopt, static_cast<int32_t>(preset.height), own);
}

std::string DescribePresets() {
  const std::vector<uint32_t> dpis(std::begin(kDpis), std::end(kDpis));
  const std::string papers = JsonList(kPapers, [&](const PaperPreset& row) {
    return JsonObject()
        .Add("name", JsonQuoted(row.name))
        .Add("printableMm", JsonNumber(row.printableMm))
        .Add("dots", JsonList(dpis, [&](uint32_t dpi) { return JsonNumber(PaperDots(row, dpi)); }))
        .Close();
  });
  return JsonObject()
      .Add("papers", papers)
      .Add("dpis", JsonList(dpis, [](uint32_t dpi) { return JsonNumber(dpi); }))
      .Add("defaultDpi", JsonNumber(printer::kDefaultDpi))
      .Add("labelRule", JsonQuoted(kLabelRule))
      .Add("paperFormats", JsonNames(FormatNames(false)))
      .Add("labelFormats", JsonNames(FormatNames(true)))
      .Close();
}

}  // namespace dedovezir::host
