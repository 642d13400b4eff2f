// Paper and label presets: the printable dots across of receipt paper (58, 80 and 112 mm) at
// the printers' usual resolutions, and a label's size in dots from its size in millimetres or
// inches. Every front end takes them by these words (paper, label, dpi), through the printer
// options (host/printer_options.h) and the vocabulary's description.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "api/logo_api.h"
#include "host/failure.h"
#include "host/source_formats.h"
#include "printer/printer_encoder.h"

namespace dedovezir::host {

struct PaperPreset {
  const char* name;      // "80mm"
  uint32_t printableMm;  // the printable width of that paper
};

// 58mm, 80mm, 112mm.
std::span<const PaperPreset> PaperPresets();
// 180, 203, 300: the resolutions a paper preset is given for.
std::span<const uint32_t> PresetDpis();

// The printable dots across: the printable width at `dpi`, rounded up to whole bytes of dots
// (80mm at 203 dpi: 576; at 180 dpi: 512).
uint32_t PaperDots(const PaperPreset& paper, uint32_t dpi);

constexpr const char* kPaperOption = "paper";
constexpr const char* kLabelOption = "label";
constexpr const char* kDpiOption = "dpi";
constexpr const char* kLabelRule =
    "WIDTHxHEIGHT in mm or in, up to two decimals, such as 100x150mm or 4x6in";

// The dots of a paper or label preset: paper given, its printable width (height 0); a label,
// its width and height. Both 0: no preset.
struct PresetDots {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The dots of `paper` or `label` (at most one) at `dpi` (default 203): unknown words, a dpi
// that is not a preset's and a label beyond 32000 dots are refused (ParamError, by option) in
// words naming what is accepted.
Result<PresetDots> PresetSize(std::optional<std::string_view> paper,
                              std::optional<std::string_view> label,
                              std::optional<std::string_view> dpi);

// Whether the format is printed on labels (it takes label) rather than receipt paper.
bool PrintsLabels(printer::Format format);

// The size of a logo for a preset: a width or a height given, as LogoSize makes it; neither,
// the paper's width with the height in proportion, or for a label the largest size in the
// picture's proportions that the label holds.
Result<PictureSize> PresetLogoSize(PresetDots preset, std::optional<int32_t> width,
                                   std::optional<int32_t> height, PictureSize own);

// JSON: the papers with their dots at each preset dpi, the dpis, the label rule and the
// formats each preset is for.
std::string DescribePresets();

}  // namespace dedovezir::host
