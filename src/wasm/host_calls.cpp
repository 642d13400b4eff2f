// The JavaScript module's calls into the host layer (dedovezir.mjs): the wrappers' jobs on
// bytes in memory, the same jobs every front end runs, and the vocabulary as one JSON text.
//
// A call lives in a Call: the module asks for one with room for its input (a source file's
// bytes, or a canvas's pixels), fills that room, gives the printer options and chooses the
// printer format if there is one, has the print colours checked, runs one job, reads the
// status, the message and the bytes, and ends the call. A failure that names `field` is an
// option the caller got wrong, which the module throws as a TypeError; every other failure
// is a status with the host's message. Nothing throws out of here: a failed allocation is
// the memory status.
#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/logo_api.h"
#include "host/description.h"
#include "host/failure.h"
#include "host/jobs.h"
#include "host/logo_colors.h"
#include "host/output.h"
#include "host/paper_presets.h"
#include "host/printer_options.h"
#include "host/source_formats.h"
#include "host/status_words.h"
#include "host/tone_choice.h"
#include "host/vocabulary.h"

namespace {

namespace host = dedovezir::host;
using dedovezir::Status;
using host::Command;

struct Call {
  dedovezir::platform::OwnedBlock input;  // locked until a job takes it
  // The printer options by the host's names, as text, in the order given.
  std::vector<std::pair<std::string, std::string>> printerOptions;
  std::optional<dedovezir::printer::EncodeOptions> printer;
  // The logo's method and tone settings, the host's defaults unless chosen.
  int32_t halftone = host::kDefaultHalftone;
  host::ToneOptions tone;
  Status status = Status::Success;
  std::string message;
  std::string field;  // the option at fault, when the caller's choice failed
  host::Output output;

  bool failed() const { return status != Status::Success; }
};

void Fail(Call& call, const host::Failure& failure, const char* field = "") {
  call.status = failure.status;
  call.message = failure.message;
  call.field = field;
}

// The memory status with its words; nothing more is allocated when even those do not fit.
void OutOfMemory(Call& call) {
  call.status = Status::MemoryError;
  call.field.clear();
  try {
    call.message = host::FailureOf(Status::MemoryError).message;
  } catch (const std::bad_alloc&) {
    call.message.clear();
  }
}

// Runs `job` on the call unless an earlier step failed, a failed allocation being the memory
// status.
template <typename Job>
void Guarded(Call* call, Job job) {
  if (call == nullptr || call->failed()) return;
  try {
    job(*call);
  } catch (const std::bad_alloc&) {
    OutOfMemory(*call);
  } catch (const std::length_error&) {
    OutOfMemory(*call);
  }
}

void Succeed(Call& call, host::Result<host::Output>& result) {
  if (!result) return Fail(call, result.failure());
  call.output = std::move(*result);
}

// The call's input as a source: recognised by content, weighed against `maxPixels`.
std::optional<host::Source> Open(Call& call, double maxPixels) {
  host::SourceRules rules;
  rules.maxPixels = static_cast<int64_t>(maxPixels);
  rules.limitHint = "the option maxPixels raises it";
  call.input.Unlock();
  host::Result<host::Source> source = host::OpenSource(std::move(call.input), rules);
  if (!source) {
    Fail(call, source.failure());
    return std::nullopt;
  }
  return std::move(*source);
}

std::optional<std::string_view> Text(const char* text, int32_t length) {
  if (length < 0) return std::nullopt;
  return std::string_view(text, static_cast<size_t>(length));
}

LogoImgParam Record(int32_t width, int32_t height, int32_t colorCount, const uint32_t* colors,
                    int32_t halftone, int32_t brightness, uint32_t pixelFormat) {
  LogoImgParam param{};
  param.width = width;
  param.height = height;
  param.colorCount = colorCount;
  param.colors = colors;
  param.halftone = halftone;
  param.brightness = brightness;
  param.pixelFormat = pixelFormat;
  return param;
}

// Runs `job` on the call's printer options, the first `count` of them in the order given; the
// options are the host's to parse and check.
template <typename Job>
auto WithOptions(const Call& call, size_t count, Job job) {
  host::PrinterOptionTexts texts;
  for (size_t i = 0; i < count; ++i) {
    texts.insert_or_assign(call.printerOptions[i].first, call.printerOptions[i].second);
  }
  return job(texts);
}

// A refusal of the call's printer options, `job` failing on them: the field at fault is the
// first option whose addition makes `job` fail (so a value out of range, or the second of two
// options at odds); `fallback` when it fails on none of them.
template <typename Job>
void FailOnOptions(Call& call, const host::Failure& failure, const char* fallback, Job job) {
  for (size_t count = 1; count <= call.printerOptions.size(); ++count) {
    const auto result = WithOptions(call, count, job);
    if (!result) {
      return Fail(call, result.failure(),
                  result.failure().byOption ? call.printerOptions[count - 1].first.c_str() : "");
    }
  }
  Fail(call, failure, fallback);
}

void RunOnSource(Call& call, Command command, const LogoImgParam& param, double maxPixels) {
  std::optional<host::Source> source = Open(call, maxPixels);
  if (!source) return;
  host::Result<host::Output> result = host::RunJob(command, std::move(*source), param);
  Succeed(call, result);
}

}  // namespace

extern "C" {

// --- A call's life ------------------------------------------------------------------------

// A call with `inputSize` bytes of room for its input, or null when memory runs out.
__attribute__((used)) Call* DedovezirBeginCall(uint32_t inputSize) {
  Call* call = new (std::nothrow) Call;
  if (call == nullptr) return nullptr;
  call->input = dedovezir::platform::OwnedBlock::Allocate(inputSize);
  if (!call->input || call->input.Lock() == nullptr) {
    delete call;
    return nullptr;
  }
  return call;
}

// Where the module writes the input (valid until the job runs).
__attribute__((used)) uint8_t* DedovezirCallInput(Call* call) { return call->input.data(); }

__attribute__((used)) int32_t DedovezirCallStatus(const Call* call) {
  return static_cast<int32_t>(call->status);
}

// The failure's message, or "" on success.
__attribute__((used)) const char* DedovezirCallMessage(const Call* call) {
  return call->message.c_str();
}

// The option at fault, or "".
__attribute__((used)) const char* DedovezirCallField(const Call* call) {
  return call->field.c_str();
}

// The output's bytes, valid until the call ends.
__attribute__((used)) const uint8_t* DedovezirCallBytes(const Call* call) {
  return call->output.bytes().data();
}

__attribute__((used)) uint32_t DedovezirCallLength(const Call* call) {
  return static_cast<uint32_t>(call->output.bytes().size());
}

__attribute__((used)) void DedovezirEndCall(Call* call) { delete call; }

// --- Options --------------------------------------------------------------------------------

// A printer option by the host's name ("band-rows") and its value as text, for the printer
// format chosen next or the stored graphic's label.
__attribute__((used)) void DedovezirSetPrinterOption(Call* call, const char* name,
                                                     int32_t nameLength, const char* value,
                                                     int32_t valueLength) {
  Guarded(call, [&](Call& c) {
    c.printerOptions.emplace_back(std::string(name, static_cast<size_t>(nameLength)),
                                  std::string(value, static_cast<size_t>(valueLength)));
  });
}

// The printer format `name` and its key (`keyLength` -1: none given), with the options given
// before, for the call's job; a refusal names the field at fault, "printer", "key" or the
// option's name.
__attribute__((used)) void DedovezirChoosePrinter(Call* call, const char* name,
                                                  int32_t nameLength, const char* key,
                                                  int32_t keyLength) {
  Guarded(call, [&](Call& c) {
    const std::string_view format(name, static_cast<size_t>(nameLength));
    host::Result<dedovezir::printer::EncodeOptions> options =
        host::PrinterOptions(format, std::nullopt);
    if (!options) return Fail(c, options.failure(), "printer");
    options = host::PrinterOptions(format, Text(key, keyLength));
    if (!options) return Fail(c, options.failure(), "key");
    const auto settings = [&](const host::PrinterOptionTexts& texts) {
      return host::PrinterSettings(format, Text(key, keyLength), texts);
    };
    options = WithOptions(c, c.printerOptions.size(), settings);
    if (!options) return FailOnOptions(c, options.failure(), "printer", settings);
    c.printer = *options;
  });
}

// The print colours of a logo (`colorCount` of them) as the caller gave them (`firstText`,
// `secondText`), held to the host's rules under the caller's name of the option, `option`;
// a refusal names that field.
__attribute__((used)) void DedovezirCheckPrintColors(Call* call, const char* optionText,
                                                     int32_t optionLength, int32_t colorCount,
                                                     uint32_t first,
                                                     const char* firstText, int32_t firstLength,
                                                     uint32_t second, const char* secondText,
                                                     int32_t secondLength) {
  Guarded(call, [&](Call& c) {
    const std::string option(optionText, static_cast<size_t>(optionLength));
    const uint32_t colors[2] = {first, second};
    const std::string given[2] = {std::string(firstText, static_cast<size_t>(firstLength)),
                                  std::string(secondText, static_cast<size_t>(secondLength))};
    const size_t count = colorCount > 1 ? 2 : 1;
    if (std::optional<host::Failure> refused =
            host::CheckPrintColors({colors, count}, {given, count}, option)) {
      Fail(c, *refused, option.c_str());
    }
  });
}

// The colour a printer stream prints in its second colour, as the caller gave it, by the
// host's rule under the caller's name of the option, `option`; a refusal names that field.
__attribute__((used)) void DedovezirCheckSecondColor(Call* call, const char* optionText,
                                                     int32_t optionLength, uint32_t color,
                                                     const char* text, int32_t length) {
  Guarded(call, [&](Call& c) {
    const std::string option(optionText, static_cast<size_t>(optionLength));
    if (std::optional<host::Failure> refused = host::CheckSecondColor(
            color, std::string(text, static_cast<size_t>(length)), option)) {
      Fail(c, *refused, option.c_str());
    }
  });
}

// A colour by name or as "0x" and hexadecimal digits: 0x00BBGGRR, or -1 for none.
__attribute__((used)) double DedovezirParseColor(const char* text, int32_t length) {
  const std::optional<uint32_t> color =
      host::ParseColor(std::string_view(text, static_cast<size_t>(length)));
  return color ? static_cast<double>(*color) : -1.0;
}

// The logo's halftone method by name or number and its tone settings as text, each
// `length` -1 when not given (the host's default); a refusal names the field at fault,
// "halftone", "gamma" or "stretch".
__attribute__((used)) void DedovezirChooseHalftone(Call* call, const char* halftone,
                                                   int32_t halftoneLength, const char* gamma,
                                                   int32_t gammaLength, const char* stretch,
                                                   int32_t stretchLength) {
  Guarded(call, [&](Call& c) {
    if (const std::optional<std::string_view> method = Text(halftone, halftoneLength)) {
      const host::Result<int32_t> chosen = host::ChooseHalftone(*method, "halftone");
      if (!chosen) return Fail(c, chosen.failure(), "halftone");
      c.halftone = *chosen;
    }
    const auto given = [](const char* text, int32_t length) {
      const std::optional<std::string_view> view = Text(text, length);
      return view ? std::optional<std::string>(*view) : std::nullopt;
    };
    const host::ToneOptionNames names{"gamma", "stretch"};
    // The gamma alone first: a refusal then is the gamma's, else the stretch's.
    host::Result<host::ToneOptions> tone =
        host::ChooseTone(c.halftone, {given(gamma, gammaLength), std::nullopt}, names);
    if (!tone) return Fail(c, tone.failure(), "gamma");
    tone = host::ChooseTone(c.halftone,
                            {given(gamma, gammaLength), given(stretch, stretchLength)}, names);
    if (!tone) return Fail(c, tone.failure(), "stretch");
    c.tone = *tone;
  });
}

// The name of the source format whose signature the bytes start with, or null.
__attribute__((used)) const char* DedovezirSourceFormat(const uint8_t* bytes, uint32_t length) {
  for (const host::SourceFormat& format : host::SourceFormats()) {
    if (format.matches({bytes, length})) return format.name;
  }
  return nullptr;
}

// host::DescribeVocabulary(), made once: statuses, colours, halftones, printer formats,
// source formats, the key rule and the defaults. Null when memory runs out.
__attribute__((used)) const char* DedovezirVocabulary() {
  try {
    static const std::string text = host::DescribeVocabulary();
    return text.c_str();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// --- Jobs -------------------------------------------------------------------------------------

// logoimg logo, by the method and tone settings chosen before (or the host's defaults): a
// width or height of 0 is not given (the other side in the picture's proportions, or its own
// size). With a printer chosen, the logo's printer stream.
__attribute__((used)) void DedovezirLogo(Call* call, int32_t width, int32_t height,
                                         int32_t colorCount, uint32_t firstColor,
                                         uint32_t secondColor, int32_t brightness,
                                         double maxPixels) {
  Guarded(call, [&](Call& c) {
    std::optional<host::Source> source = Open(c, maxPixels);
    if (!source) return;
    const auto given = [](int32_t side) {
      return side > 0 ? std::optional<int32_t>(side) : std::nullopt;
    };
    // A paper or label preset of the printer chosen gives the size the sides leave open.
    const host::PresetDots preset = c.printer ? host::PresetDots{c.printer->paperWidth,
                                                                 c.printer->labelHeight}
                                              : host::PresetDots{};
    const host::Result<host::PictureSize> size =
        host::PresetLogoSize(preset, given(width), given(height), source->size);
    if (!size) {
      const char* side = width > 0 ? "width" : "height";  // the side given
      return Fail(c, size.failure(), size.failure().byOption ? side : "");
    }
    if (c.printer) {
      if (std::optional<host::Failure> refused = host::CheckPrinterFits(
              *c.printer, static_cast<uint32_t>(size->width),
              static_cast<uint32_t>(size->height), colorCount > 1)) {
        return Fail(c, *refused);
      }
    }
    const uint32_t colors[2] = {firstColor, secondColor};
    host::Result<host::Output> logo =
        host::RunJob(Command::Logo, std::move(*source),
                     Record(size->width, size->height, colorCount, colors, c.halftone,
                            brightness, 0),
                     c.tone);
    if (!logo || !c.printer) return Succeed(c, logo);
    host::Result<host::Output> stream = host::PrintLogo(logo->bytes(), *c.printer);
    Succeed(c, stream);
  });
}

// logoimg resize.
__attribute__((used)) void DedovezirResize(Call* call, int32_t width, int32_t height,
                                           double maxPixels) {
  Guarded(call, [&](Call& c) {
    RunOnSource(c, Command::Resize, Record(width, height, 0, nullptr, 0, 0, 0), maxPixels);
  });
}

// logoimg brightness.
__attribute__((used)) void DedovezirBrightness(Call* call, int32_t level, double maxPixels) {
  Guarded(call, [&](Call& c) {
    RunOnSource(c, Command::Brightness, Record(0, 0, 0, nullptr, 0, level, 0), maxPixels);
  });
}

// logoimg extract: `colorCount` is the number of keys or the index given for other pixels.
__attribute__((used)) void DedovezirExtract(Call* call, int32_t width, int32_t height,
                                            int32_t colorCount, uint32_t firstKey,
                                            uint32_t secondKey, uint32_t pixelFormat,
                                            double maxPixels) {
  Guarded(call, [&](Call& c) {
    const uint32_t keys[2] = {firstKey, secondKey};
    RunOnSource(c, Command::Extract,
                Record(width, height, colorCount, keys, 0, 0, pixelFormat), maxPixels);
  });
}

// logoimg encode, in the chosen printer format: with `useSecondColor`, pixels of
// `secondColor` print in the second plane.
__attribute__((used)) void DedovezirEncode(Call* call, int32_t useSecondColor,
                                           uint32_t secondColor, double maxPixels) {
  Guarded(call, [&](Call& c) {
    if (!c.printer) {
      return Fail(c, {Status::ParamError, "no printer format chosen", true}, "printer");
    }
    std::optional<host::Source> source = Open(c, maxPixels);
    if (!source) return;
    host::Result<host::Output> stream = host::PrintBitmap(
        std::move(*source), *c.printer,
        useSecondColor != 0 ? std::optional<uint32_t>(secondColor) : std::nullopt);
    Succeed(c, stream);
  });
}

// logoimg nv-print: the command that prints the logo stored under the key (`keyLength`
// -1: the default key).
__attribute__((used)) void DedovezirNvPrint(Call* call, const char* key, int32_t keyLength) {
  Guarded(call, [&](Call& c) {
    const host::Result<dedovezir::printer::NvKey> parsed =
        host::StoredLogoKey(Text(key, keyLength));
    if (!parsed) return Fail(c, parsed.failure(), "key");
    host::Result<host::Output> command = host::PrintStoredLogo(*parsed);
    Succeed(c, command);
  });
}

// The dots of a paper or label preset at a dpi (`...Length` -1: not given): the output is
// the width and the height (0 for paper) as two 32-bit little-endian words; a refusal names
// the word at fault, "paper", "label" or "dpi".
__attribute__((used)) void DedovezirPresetSize(Call* call, const char* paper, int32_t paperLength,
                                              const char* label, int32_t labelLength,
                                              const char* dpi, int32_t dpiLength) {
  Guarded(call, [&](Call& c) {
    const host::Result<host::PresetDots> dots = host::PresetSize(
        Text(paper, paperLength), Text(label, labelLength), Text(dpi, dpiLength));
    if (!dots) {
      const std::string& message = dots.failure().message;
      const char* field = message.starts_with("dpi") ? "dpi"
                          : message.starts_with("paper") ? "paper"
                                                         : "label";
      return Fail(c, dots.failure(), field);
    }
    std::vector<uint8_t> bytes;
    for (const uint32_t side : {dots->width, dots->height}) {
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(side >> shift));
    }
    host::Result<host::Output> output = host::Output(std::move(bytes));
    Succeed(c, output);
  });
}

// logoimg nv-delete: the command that deletes the logo stored under the key, or every
// stored logo (`keyLength` -1).
__attribute__((used)) void DedovezirNvDelete(Call* call, const char* key, int32_t keyLength) {
  Guarded(call, [&](Call& c) {
    std::optional<dedovezir::printer::NvKey> chosen;
    if (keyLength >= 0) {
      const host::Result<dedovezir::printer::NvKey> parsed =
          host::StoredLogoKey(Text(key, keyLength));
      if (!parsed) return Fail(c, parsed.failure(), "key");
      chosen = *parsed;
    }
    host::Result<host::Output> command = host::DeleteStoredLogos(chosen);
    Succeed(c, command);
  });
}

// logoimg zpl-print: the ZPL label that prints the graphic stored under the option
// graphic-name, given before with the other options; a refusal names the option at fault.
__attribute__((used)) void DedovezirZplPrint(Call* call) {
  Guarded(call, [&](Call& c) {
    const auto label = [](const host::PrinterOptionTexts& texts) {
      return host::PrintStoredGraphic(texts);
    };
    host::Result<host::Output> command = WithOptions(c, c.printerOptions.size(), label);
    if (command) return Succeed(c, command);
    namespace printer = dedovezir::printer;
    const std::string name = printer::RowOf(printer::Option::kGraphicName).name;
    bool named = false;
    for (const auto& option : c.printerOptions) named = named || option.first == name;
    if (!named) return Fail(c, command.failure(), name.c_str());
    // The name first, then the others in the order given: the first at fault is named.
    std::stable_partition(c.printerOptions.begin(), c.printerOptions.end(),
                          [&](const auto& option) { return option.first == name; });
    FailOnOptions(c, command.failure(), "", label);
  });
}

// The call's input as pixels, rows top first `rowBytes` apart, `channels` 3 (RGB) or 4
// (RGBA, laid over white), made into a 24-bit bitmap file; a refusal names "pixels".
__attribute__((used)) void DedovezirBitmapFromPixels(Call* call, uint32_t width,
                                                     uint32_t height, uint32_t rowBytes,
                                                     int32_t channels) {
  Guarded(call, [&](Call& c) {
    host::Result<host::Output> file = host::BitmapFromPixels(
        width, height, {c.input.data(), c.input.size()}, rowBytes, channels);
    c.input.Reset();
    if (!file) return Fail(c, file.failure(), file.failure().byOption ? "pixels" : "");
    c.output = std::move(*file);
  });
}

}  // extern "C"
