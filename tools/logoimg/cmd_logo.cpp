/*
 * Runs the logo command, which makes a one- or two-colour bitmap or, with --printer, a printer's
 * command stream. Options are settled first, in an order where later ones depend on earlier ones:
 * the tone settings need the halftone method, and the printer check needs the number of colours.
 * Only then is the source read, and its size together with any paper preset fixes the output size.
 * Without a printer the job's bitmap is the result; with one, the bitmap is an intermediate step
 * that host::PrintLogo turns into the stream.
 */
#include <cstdio>
#include <utility>

#include "api/logo_api.h"
#include "cli.h"
#include "destination_options.h"
#include "help_text.h"
#include "host/jobs.h"
#include "host/logo_colors.h"
#include "host/paper_presets.h"
#include "host/tone_choice.h"
#include "host/vocabulary.h"
#include "number_options.h"
#include "printer_commands.h"

namespace logoimg {

namespace {

// Names and defaults such as the colours and the brightness level are taken from the host's
// constants and lists, so the text follows when they change. The width 16 lines up the option
// rows.
std::string Help() {
  return "Usage: logoimg logo [--width N] [--height N] [--colors COLOR[,COLOR]]\n"
         "                    [--halftone METHOD [--gamma G] [--stretch off|on]]\n"
         "                    [--brightness N]\n"
         "                    [--printer FORMAT [--key XY] [--OPTION VALUE ...]] SRC DST\n"
         "\n" +
         HelpParagraph(
             "Converts the picture SRC (" + host::SourceFormatNames() +
             ") into a logo bitmap for printing in one or two colours and writes it to DST. The "
             "picture is resized (when --width or --height differ from its own size). With "
             "grey, dither and diffusion (the library's four C functions' methods) it is "
             "passed through the brightness curve and auto-levels (each colour channel "
             "stretched to the full range), reduced to 16 levels, and then thresholded block "
             "by block (42 x 42 pixels) into print colours and white. The other methods keep "
             "the picture's tones: it is resized by blending, turned to grey (or, with two "
             "colours, to the nearest mix of the inks) and each pixel gets one ink, so that "
             "the ink cover follows the picture's darkness.") +
         "\n" +
         HelpParagraph(
             "Size: with both --width and --height the picture takes that size; with one of "
             "them the other follows the picture's own proportions (rounded to the nearest "
             "pixel, at least 1); with neither it keeps its own size.") +
         "\n"
         "Output:\n" +
         HelpItem("one colour",
                  "a 1-bit bitmap: the print colour for dark pixels, white for light ones", 2,
                  14) +
         HelpItem("two colours",
                  "an 8-bit bitmap with three palette entries: the darker of the two colours "
                  "for the darkest pixels, the lighter one for the middle tones, white for the "
                  "lightest",
                  2, 14) +
         "\n"
         "Options:\n" +
         HelpItem("--width N",
                  "output width in pixels (1 or more; default: the source's width, or in "
                  "proportion to --height)",
                  2, 16) +
         HelpItem("--height N",
                  "output height in pixels (1 or more; default: the source's height, or in "
                  "proportion to --width)",
                  2, 16) +
         HelpItem("--colors C[,C]",
                  "one or two print colours: " + CommaList(PrintingColors()) +
                      ", or hexadecimal 0x00BBGGRR (red in the low byte). Only " +
                      PrintingColorValues() +
                      " print as themselves; any other value prints as black (a warning says "
                      "so). Default: " +
                      ColorName(host::kDefaultColor),
                  2, 16) +
         HalftoneOptionHelp() + ToneOptionsHelp() +
         HelpItem("--brightness N",
                  "brightness level, 1 to 5: 1 and 2 lighten the mid-tones (1 the most), 3 "
                  "leaves them unchanged, 4 and 5 darken them (5 the most). Default " +
                      std::to_string(host::kDefaultBrightness),
                  2, 16) +
         MaxPixelsOptionHelp(16) + ForceOptionHelp(16) + HelpItem("--help", "show this text", 2, 16) +
         "\n"
         "Printer output:\n" +
         PrinterOptionsHelp() + "\nWhere the stream goes:\n" + DestinationHelp(18);
}

}  // namespace

int RunLogo(int argc, char** argv) {
  Options options;
  std::string error;
  // The printer's options join the command's own names here, and PrinterFlags names those that may
  // stand without a value.
  if (!ParseOptions(argc, argv,
                    WithPrinterOptions({"width", "height", "colors", "halftone", "gamma",
                                        "stretch", "brightness", kMaxPixelsOption}),
                    options, error, PrinterFlags())) {
    return UsageError("logo", error);
  }
  if (options.help) {
    std::fputs(Help().c_str(), stdout);
    return 0;
  }
  if (options.positional.size() != 2) return UsageError("logo", "expected SRC and DST");
  const std::string& source = options.positional[0];
  const std::string& destination = options.positional[1];

  // Both stay empty when not given, and that matters: an absent side is worked out later from the
  // preset or the source, so it must not be replaced by a number here.
  std::optional<int64_t> width, height;
  if (!ReadNumberOption(options, "width", 1, INT32_MAX, width, error) ||
      !ReadNumberOption(options, "height", 1, INT32_MAX, height, error)) {
    return UsageError("logo", error);
  }

  // The default is held as text as well, so it takes the same path through ParseColor as a colour
  // the user gave. That needs ColorName to return a name ParseColor accepts.
  uint32_t colors[2] = {host::kDefaultColor, 0};
  std::vector<std::string> colorTexts = {ColorName(host::kDefaultColor)};
  if (const std::optional<std::string> given = OptionValue(options, "colors")) {
    colorTexts = SplitList(*given);
  }
  // This has to come before the loop, which writes one entry of the two-entry array for each text.
  if (colorTexts.size() > 2) return UsageError("logo", "--colors takes one or two colours");
  for (size_t i = 0; i < colorTexts.size(); ++i) {
    const std::optional<uint32_t> color = host::ParseColor(colorTexts[i]);
    if (!color) return UsageError("logo", "unknown colour '" + colorTexts[i] + "'");
    colors[i] = *color;
  }
  // The view covers just the entries that were filled, so with one colour the unused second entry,
  // 0, is not taken for black.
  if (auto refused = host::CheckPrintColors({colors, colorTexts.size()}, colorTexts, "--colors")) {
    return ReportFailure("logo", *refused);
  }
  // The warnings come after the refusal, so a rejected list prints none. The value itself is left
  // alone and goes to the job as given.
  for (size_t i = 0; i < colorTexts.size(); ++i) {
    if (!host::PrintsAsItself(colors[i])) {
      std::fprintf(stderr, "logoimg logo: warning: colour '%s' is not %s; it prints as black\n",
                   colorTexts[i].c_str(), JoinedList(PrintingColors()).c_str());
    }
  }
  const bool twoColors = colorTexts.size() == 2;

  // The method is needed even when --halftone is absent, because the tone options are judged
  // against it.
  int32_t halftone = host::kDefaultHalftone;
  if (const std::optional<std::string> given = OptionValue(options, "halftone")) {
    const host::Result<int32_t> chosen = host::ChooseHalftone(*given, "--halftone");
    if (!chosen) return ReportFailure("logo", chosen.failure());
    halftone = *chosen;
  }
  // Gamma and stretch are passed as optional texts, so "not given" stays distinct from any value,
  // and the option names go along for the messages.
  const host::Result<host::ToneOptions> tone = host::ChooseTone(
      halftone, {OptionValue(options, "gamma"), OptionValue(options, "stretch")},
      {"--gamma", "--stretch"});
  if (!tone) return ReportFailure("logo", tone.failure());
  std::optional<int64_t> brightness;
  if (!ReadNumberOption(options, "brightness", 1, 5, brightness, error)) {
    return UsageError("logo", error);
  }

  // There are two levels to test: `!printer` means the options were bad, while `*printer` tells
  // whether a printer was asked for at all. `**printer` may be used only after both.
  auto printer = ParsePrinterOptions(options);
  if (!printer) return ReportFailure("logo", printer.failure());
  // Colours the format cannot print are refused before the source is read.
  if (*printer) {
    // The real size is not known yet, so 1 x 1 stands in for it and leaves the colours as the
    // thing under test. The true size is checked once it has been worked out.
    if (auto refused = host::CheckPrinterFits(**printer, 1, 1, twoColors)) {
      return ReportFailure("logo", *refused);
    }
  }

  // The output kind decides how CheckTarget and WriteResult treat DST: only a printer stream may
  // name a link.
  const Target target{destination,
                      *printer ? host::OutputKind::kPrinterStream : host::OutputKind::kBitmap,
                      false};
  host::Result<host::Source> read = ReadSource(options, source, target);
  if (!read) return ReportFailure("logo", read.failure());
  // A paper or label preset gives the size that --width and --height leave open.
  const host::PresetDots preset =
      *printer ? host::PresetDots{(*printer)->paperWidth, (*printer)->labelHeight}
               : host::PresetDots{};
  // This needs the source's own size, so it comes after the read, and before `read` is moved into
  // the job. By the proportions the help text promises, `--width 384` without a preset on an 800 x
  // 600 picture gives 384 x 288.
  const host::Result<host::PictureSize> size = host::PresetLogoSize(
      preset, width ? std::optional<int32_t>(static_cast<int32_t>(*width)) : std::nullopt,
      height ? std::optional<int32_t>(static_cast<int32_t>(*height)) : std::nullopt, read->size);
  if (!size) return ReportFailure("logo", size.failure());

  LogoImgParam param{};
  param.width = size->width;
  param.height = size->height;
  param.colorCount = static_cast<int32_t>(colorTexts.size());
  // The record borrows the local array, which stays alive through both RunJob calls below.
  param.colors = colors;
  param.halftone = halftone;
  param.brightness = static_cast<int32_t>(brightness.value_or(host::kDefaultBrightness));
  // A failed job needs no test on this path, as WriteResult reports it.
  if (!*printer) {
    return WriteResult("logo", options,
                       host::RunJob(host::Command::Logo, std::move(*read), param, *tone), target);
  }
  // The second check uses the final size, and it runs before the job so that a logo too big for
  // the format is refused without converting the picture.
  if (auto refused = host::CheckPrinterFits(**printer, static_cast<uint32_t>(param.width),
                                            static_cast<uint32_t>(param.height), twoColors)) {
    return ReportFailure("logo", *refused);
  }
  const host::Result<host::Output> logo =
      host::RunJob(host::Command::Logo, std::move(*read), param, *tone);
  // This path has to test the job itself, because PrintLogo reads the bitmap's bytes, and a failed
  // result has none to give.
  if (!logo) return ReportFailure("logo", logo.failure());
  return WriteResult("logo", options, host::PrintLogo(logo->bytes(), **printer), target);
}

}  // namespace logoimg
