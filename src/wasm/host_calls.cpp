// The JavaScript module's calls into the host layer (dedovezir.mjs): the wrappers' jobs on
// bytes in memory, the same jobs every front end runs, and the vocabulary as one JSON text.
//
// A call lives in a Call: the module asks for one with room for its input (a source file's
// bytes, or a canvas's pixels), fills that room, chooses the printer format if there is one,
// runs one job, reads the status, the message and the bytes, and ends the call. A failure
// that names `field` is an option the caller got wrong, which the module throws as a
// TypeError; every other failure is a status with the host's message. Nothing throws out of
// here: a failed allocation is the memory status.
#include <cstdint>
#include <new>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/logo_api.h"
#include "host/description.h"
#include "host/failure.h"
#include "host/jobs.h"
#include "host/output.h"
#include "host/source_formats.h"
#include "host/status_words.h"
#include "host/vocabulary.h"

namespace {

namespace host = dedovezir::host;
using dedovezir::Status;
using host::Command;

struct Call {
  dedovezir::platform::OwnedBlock input;  // locked until a job takes it
  std::optional<dedovezir::printer::EncodeOptions> printer;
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

// The printer format `name` and its key (`keyLength` -1: none given) for the call's job;
// a refusal names the field at fault, "printer" or "key".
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
    c.printer = *options;
  });
}

// A colour by name or as "0x" and hexadecimal digits: 0x00BBGGRR, or -1 for none.
__attribute__((used)) double DedovezirParseColor(const char* text, int32_t length) {
  const std::optional<uint32_t> color =
      host::ParseColor(std::string_view(text, static_cast<size_t>(length)));
  return color ? static_cast<double>(*color) : -1.0;
}

// A halftone method by name or by its number, or -1 for none.
__attribute__((used)) int32_t DedovezirParseHalftone(const char* text, int32_t length) {
  return host::ParseHalftone(std::string_view(text, static_cast<size_t>(length))).value_or(-1);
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

// logoimg logo: a width or height of 0 is not given (the other side in the picture's
// proportions, or its own size). With a printer chosen, the logo's printer stream.
__attribute__((used)) void DedovezirLogo(Call* call, int32_t width, int32_t height,
                                         int32_t colorCount, uint32_t firstColor,
                                         uint32_t secondColor, int32_t halftone,
                                         int32_t brightness, double maxPixels) {
  Guarded(call, [&](Call& c) {
    std::optional<host::Source> source = Open(c, maxPixels);
    if (!source) return;
    const auto given = [](int32_t side) {
      return side > 0 ? std::optional<int32_t>(side) : std::nullopt;
    };
    const host::Result<host::PictureSize> size =
        host::LogoSize(given(width), given(height), source->size);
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
                     Record(size->width, size->height, colorCount, colors, halftone,
                            brightness, 0));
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
