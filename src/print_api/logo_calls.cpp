// The logo conversion, as a logo bitmap or as a printer stream: the record checked field by
// field in words (the exports' own checks say only that a parameter was refused), then the
// host's job.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calls.h"
#include "host/jobs.h"
#include "host/logo_colors.h"
#include "host/paper_presets.h"
#include "host/tone_choice.h"
#include "host/vocabulary.h"
#include "printer_record.h"

namespace dedovezir::print_api {
namespace {

// Equal to the full record for now, so exactly one size passes both InitRecord and CheckRecord.
// Once a field is appended to the record, this has to stay at the size without it, or programs
// built against the older header are refused.
constexpr size_t kOldestLogoOptions = sizeof(DedovezirLogoOptions);

// Looks the value up in the host's table instead of testing a range, because the numbers have a
// gap: the header defines 0 to 2 and then 16 to 21, so 5 must fail although it lies between valid
// methods.
bool KnownHalftone(int32_t value) {
  for (const host::HalftoneName& row : host::Halftones()) {
    if (row.value == value) return true;
  }
  return false;
}

// Turns the record's 0 into "left open" for PresetLogoSize. Negative sides never get here, since
// CheckLogoFields refuses them first.
std::optional<int32_t> Side(int32_t given) {
  return given == 0 ? std::nullopt : std::optional<int32_t>(given);
}

// Every field but the size, which needs the picture's own size.
std::optional<host::Failure> CheckLogoFields(const DedovezirLogoOptions& options) {
  // Zero passes on purpose: it marks a side to be worked out later, in PrepareLogo.
  if (options.width < 0 || options.height < 0) {
    return Refused("width " + std::to_string(options.width) + " x height " +
                   std::to_string(options.height) +
                   ": give pixels, 1 or more, or 0 for the picture's proportions");
  }
  // Must come before the colour check: the count becomes the length of two spans over two-element
  // arrays, so a 3 or a negative number cast to size_t would run past their end.
  if (options.colorCount != 1 && options.colorCount != 2) {
    return Refused("colorCount is " + std::to_string(options.colorCount) + "; give 1 or 2");
  }
  // The words each colour is named by in a refusal. The vector needs a name of its own because the
  // call below only gets a span into it.
  const std::vector<std::string> given = {HexColor(options.colors[0]),
                                          HexColor(options.colors[1])};
  if (auto refused = host::CheckPrintColors(
          {options.colors, static_cast<size_t>(options.colorCount)},
          {given.data(), static_cast<size_t>(options.colorCount)}, "colors")) {
    return refused;
  }
  if (!KnownHalftone(options.halftone)) {
    return Refused("halftone " + std::to_string(options.halftone) + " is unknown; give " +
                   host::HalftoneChoices());
  }
  if (options.brightness < 1 || options.brightness > 5) {
    return Refused("brightness is " + std::to_string(options.brightness) + "; give 1 to 5");
  }
  if (options.stretch != 0 && options.stretch != 1) {
    return Refused("stretch is " + std::to_string(options.stretch) + "; give 0 or 1");
  }
  // As every front end: a tone setting away from its default is refused with a method that
  // does not read it, in the host's words.
  host::ToneTexts tones;
  // Only a value away from its default is handed over, so a record fresh from its init call passes
  // with any method. Gamma travels as decimal text, 220 as "220", and has no range test of its own
  // in this function.
  if (options.gamma != host::kDefaultGamma) tones.gamma = std::to_string(options.gamma);
  if (options.stretch != 0) tones.stretch = host::kStretchOn;
  // Called for its refusal only. The chosen options are dropped here, and ToneOf builds them again
  // from the same record when the job runs.
  const host::Result<host::ToneOptions> tone =
      host::ChooseTone(options.halftone, tones, {"gamma", "stretch"});
  if (!tone) return tone.failure();
  return std::nullopt;
}

// A checked record and its opened source as the logo job's parameter record.
struct LogoJob {
  // The job owns the opened source, while param.colors points into the caller's options record, so
  // a LogoJob must not outlive that record.
  host::Source source;
  LogoImgParam param{};
};

// `preset`: the paper's width or the label's size that a printer's options give, which sizes
// the logo where the record leaves its sides at 0.
host::Result<LogoJob> PrepareLogo(const uint8_t* source, size_t sourceSize,
                                  const DedovezirLogoOptions& options, host::PresetDots preset) {
  // The source is opened first because an open side can only be worked out from the picture's own
  // size.
  host::Result<host::Source> opened = OpenBytes(source, sourceSize, options.maxPixels);
  if (!opened) return opened.failure();
  const host::Result<host::PictureSize> size =
      host::PresetLogoSize(preset, Side(options.width), Side(options.height), opened->size);
  if (!size) return size.failure();
  // Moves the source out of `opened`, so everything that reads opened->size has to stand above
  // this line.
  LogoJob job{std::move(*opened)};
  job.param.width = size->width;
  job.param.height = size->height;
  job.param.colorCount = options.colorCount;
  // Borrowed, not copied: the caller's record has to stay in place until RunJob has returned.
  job.param.colors = options.colors;
  job.param.halftone = options.halftone;
  job.param.brightness = options.brightness;
  return job;
}

// Expects a record that CheckLogoFields has passed, where stretch is 0 or 1 and gamma has been
// through ChooseTone.
host::ToneOptions ToneOf(const DedovezirLogoOptions& options) {
  return {options.gamma, options.stretch == 1};
}

// Tests the pointer, then the size, then the fields. When it returns nothing, the entry points may
// dereference `options`.
std::optional<host::Failure> CheckLogoRecord(const DedovezirLogoOptions* options) {
  return CheckRecord(options, "DedovezirLogoOptions", kOldestLogoOptions, CheckLogoFields);
}

}  // namespace
}  // namespace dedovezir::print_api

using namespace dedovezir;
using print_api::Deliver;

extern "C" int32_t DEDOVEZIR_CALL dedovezir_init_logo_options(DedovezirLogoOptions* options,
                                                              uint32_t size) {
  // The zeros left by the braces are defaults too: both sides open, the second colour black, and
  // maxPixels 0 for the host's own limit.
  DedovezirLogoOptions defaults{};
  defaults.colorCount = 1;
  defaults.colors[0] = host::kDefaultColor;
  defaults.halftone = host::kDefaultHalftone;
  defaults.brightness = host::kDefaultBrightness;
  defaults.gamma = host::kDefaultGamma;
  defaults.stretch = host::kDefaultStretch ? 1 : 0;
  return print_api::InitRecord(options, size, defaults, print_api::kOldestLogoOptions);
}

// Checks the record, opens and sizes the picture, then runs the job, and the first failure ends
// the call with its line in `output`. The lambda runs inside Guarded, so `output` is already
// cleared and an exception becomes a status.
extern "C" int32_t DEDOVEZIR_CALL dedovezir_logo(const uint8_t* source, size_t sourceSize,
                                                 const DedovezirLogoOptions* options,
                                                 DedovezirOutput* output) {
  return print_api::Guarded(output, [&] {
    if (auto refused = print_api::CheckLogoRecord(options)) return Deliver(*refused, output);
    // The empty preset means no paper or label has a say: the size comes from the record and the
    // picture alone.
    host::Result<print_api::LogoJob> job =
        print_api::PrepareLogo(source, sourceSize, *options, host::PresetDots{});
    if (!job) return Deliver(job.failure(), output);
    return Deliver(host::RunJob(host::Command::Logo, std::move(job->source), job->param,
                                print_api::ToneOf(*options)),
                   output);
  });
}

// Makes the logo as dedovezir_logo does, then encodes its bytes for the printer. Both records are
// checked before the source is opened, so a bad option is reported even when the picture is bad as
// well.
extern "C" int32_t DEDOVEZIR_CALL dedovezir_logo_stream(const uint8_t* source, size_t sourceSize,
                                                        const DedovezirLogoOptions* options,
                                                        const DedovezirPrinterOptions* printer,
                                                        DedovezirOutput* output) {
  return print_api::Guarded(output, [&] {
    if (auto refused = print_api::CheckLogoRecord(options)) return Deliver(*refused, output);
    if (auto refused = print_api::CheckPrinterRecord(printer)) return Deliver(*refused, output);
    host::Result<printer::EncodeOptions> settings = print_api::SettingsOf(*printer);
    if (!settings) return Deliver(settings.failure(), output);
    const bool twoColors = options->colorCount == 2;
    // Colours the format cannot print are refused before the source is read.
    if (auto refused = host::CheckPrinterFits(*settings, 1, 1, twoColors)) {
      return Deliver(*refused, output);
    }
    host::Result<print_api::LogoJob> job = print_api::PrepareLogo(
        source, sourceSize, *options, {settings->paperWidth, settings->labelHeight});
    if (!job) return Deliver(job.failure(), output);
    // The same check again with the real size, placed before RunJob so that a logo the printer
    // cannot take costs no conversion.
    if (auto refused = host::CheckPrinterFits(*settings, static_cast<uint32_t>(job->param.width),
                                              static_cast<uint32_t>(job->param.height),
                                              twoColors)) {
      return Deliver(*refused, output);
    }
    const host::Result<host::Output> logo =
        host::RunJob(host::Command::Logo, std::move(job->source), job->param,
                     print_api::ToneOf(*options));
    // The logo bitmap stays internal: `output` receives either a failure's line or the finished
    // stream, never the bitmap.
    if (!logo) return Deliver(logo.failure(), output);
    return Deliver(host::PrintLogo(logo->bytes(), *settings), output);
  });
}
