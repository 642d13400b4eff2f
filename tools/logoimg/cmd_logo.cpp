#include <algorithm>
#include <cstdio>

#include "cli.h"
#include "number_options.h"
#include "printer_commands.h"
#include "source_check.h"

namespace logoimg {

namespace {
constexpr const char* kHelp =
    "Usage: logoimg logo [--width N] [--height N] [--colors COLOR[,COLOR]]\n"
    "                    [--halftone METHOD] [--brightness N]\n"
    "                    [--printer FORMAT [--key XY]] SRC DST\n"
    "\n"
    "Converts the bitmap SRC into a logo bitmap for printing in one or two colours and\n"
    "writes it to DST. The picture is resized (when --width or --height differ from its\n"
    "own size), passed through the brightness curve and auto-levels (each colour channel\n"
    "stretched to the full range), reduced to 16 levels by the halftone method, and then\n"
    "thresholded block by block (42 x 42 pixels) into print colours and white.\n"
    "\n"
    "Size: with both --width and --height the picture takes that size; with one of them\n"
    "the other follows the picture's own proportions (rounded to the nearest pixel, at\n"
    "least 1); with neither it keeps its own size.\n"
    "\n"
    "Output:\n"
    "  one colour    a 1-bit bitmap: the print colour for dark pixels, white for light ones\n"
    "  two colours   an 8-bit bitmap with three palette entries: the darker of the two\n"
    "                colours for the darkest pixels, the lighter one for the middle tones,\n"
    "                white for the lightest\n"
    "\n"
    "Options:\n"
    "  --width N       output width in pixels (1 or more; default: the source's width,\n"
    "                  or in proportion to --height)\n"
    "  --height N      output height in pixels (1 or more; default: the source's height,\n"
    "                  or in proportion to --width)\n"
    "  --colors C[,C]  one or two print colours: black, red, green, blue, or hexadecimal\n"
    "                  0x00BBGGRR (red in the low byte). Only black, red (0xFF), green\n"
    "                  (0xFF00) and blue (0xFF0000) print as themselves; any other value\n"
    "                  prints as black (a warning says so). Default: black\n"
    "  --halftone M    how the picture is reduced to 16 levels (default: dither):\n"
    "                    grey (0)       grey levels by luminance, no pattern\n"
    "                    dither (1)     ordered 4 x 4 dither over the colour patterns\n"
    "                    diffusion (2)  error diffusion to the nearest colour pattern,\n"
    "                                   the error spread over 12 neighbours\n"
    "  --brightness N  brightness level, 1 to 5: 1 and 2 lighten the mid-tones (1 the\n"
    "                  most), 3 leaves them unchanged, 4 and 5 darken them (5 the most).\n"
    "                  Default 3\n"
    "  --max-pixels N  refuse a source of more than N pixels (default 100000000)\n"
    "  --help          show this text\n"
    "\n"
    "Printer output:\n";

std::optional<int32_t> ParseHalftone(const std::string& text) {
  if (text == "grey" || text == "0") return LOGOIMG_HALFTONE_GREY;
  if (text == "dither" || text == "1") return LOGOIMG_HALFTONE_ORDERED_DITHER;
  if (text == "diffusion" || text == "2") return LOGOIMG_HALFTONE_ERROR_DIFFUSION;
  return std::nullopt;
}

// The side that was not given, in the source's proportions: given x sourceOther / sourceGiven
// rounded half up, at least 1. Both factors are at most 2^31 - 1, so the products fit 64 bits.
// Empty when the result does not fit a bitmap's 32-bit size field (or, which the source's
// readers never pass on, the source has no size).
std::optional<int32_t> InProportion(int64_t given, int32_t sourceGiven, int32_t sourceOther) {
  if (given < 1 || given > INT32_MAX || sourceGiven < 1 || sourceOther < 1) return std::nullopt;
  const int64_t other =
      std::max<int64_t>(1, (2 * given * sourceOther + sourceGiven) / (2 * int64_t{sourceGiven}));
  if (other > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(other);
}

// The colour values that print as themselves; black prints as black anyway.
bool PrintsAsItself(uint32_t color) {
  return color == 0 || color == 0xFF || color == 0xFF00 || color == 0xFF0000;
}
}  // namespace

int RunLogo(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv,
                    {"width", "height", "colors", "halftone", "brightness", "printer", "key",
                     kMaxPixelsOption},
                    options, error)) {
    return UsageError("logo", error);
  }
  if (options.help) {
    std::fputs(kHelp, stdout);
    std::fputs(kPrinterOptionsHelp, stdout);
    return 0;
  }
  if (options.positional.size() != 2) return UsageError("logo", "expected SRC and DST");
  const std::string& source = options.positional[0];
  const std::string& destination = options.positional[1];

  std::optional<int64_t> width, height;
  if (!ReadNumberOption(options, "width", 1, INT32_MAX, width, error) ||
      !ReadNumberOption(options, "height", 1, INT32_MAX, height, error)) {
    return UsageError("logo", error);
  }

  uint32_t colors[2] = {0, 0};
  std::vector<std::string> colorTexts = {"black"};
  if (options.values.count("colors")) colorTexts = SplitList(options.values["colors"]);
  if (colorTexts.size() > 2) return UsageError("logo", "--colors takes one or two colours");
  for (size_t i = 0; i < colorTexts.size(); ++i) {
    const std::optional<uint32_t> color = ParseColor(colorTexts[i]);
    if (!color) return UsageError("logo", "unknown colour '" + colorTexts[i] + "'");
    colors[i] = *color;
  }
  for (size_t i = 0; i < colorTexts.size(); ++i) {
    if (!PrintsAsItself(colors[i])) {
      std::fprintf(stderr,
                   "logoimg logo: warning: colour '%s' is not black, red, green or blue; it "
                   "prints as black\n",
                   colorTexts[i].c_str());
    }
  }

  std::optional<int32_t> halftone = LOGOIMG_HALFTONE_ORDERED_DITHER;
  if (options.values.count("halftone") &&
      !(halftone = ParseHalftone(options.values["halftone"]))) {
    return UsageError("logo", "--halftone must be grey, dither or diffusion (or 0, 1, 2)");
  }
  std::optional<int64_t> brightness;
  if (!ReadNumberOption(options, "brightness", 1, 5, brightness, error)) {
    return UsageError("logo", error);
  }

  const std::optional<PrinterChoice> printer =
      ParseLogoPrinter(options, static_cast<int>(colorTexts.size()));
  if (!printer) return kUsageError;

  // Without an explicit size the source keeps its own; with one side, its proportions.
  SourceSize size;
  if (const int status = CheckSource("logo", options, source, destination, size); status != 0) {
    return status;
  }
  if (width.has_value() != height.has_value()) {
    const bool byWidth = width.has_value();
    const std::optional<int32_t> other =
        byWidth ? InProportion(*width, size.width, size.height)
                : InProportion(*height, size.height, size.width);
    if (!other) {
      const std::string given = byWidth ? "--width" : "--height";
      return UsageError("logo", given + " " + std::to_string(byWidth ? *width : *height) +
                                    " in this picture's proportions makes the " +
                                    (byWidth ? "height" : "width") +
                                    " more than 2147483647; give both --width and --height");
    }
    (byWidth ? height : width) = *other;
  }

  LogoImgParam param{};
  param.width = static_cast<int32_t>(width.value_or(size.width));
  param.height = static_cast<int32_t>(height.value_or(size.height));
  param.colorCount = static_cast<int32_t>(colorTexts.size());
  param.colors = colors;
  param.halftone = *halftone;
  param.brightness = static_cast<int32_t>(brightness.value_or(3));
  if (printer->given) {
    if (const int refused = CheckLogoFits(*printer, param.width, param.height, param.colorCount)) {
      return refused;
    }
    return RunLogoForPrinter(*printer, source, param, destination);
  }
  return RunExport(QORLogoImgProc, source, param, destination);
}

}  // namespace logoimg
