// The native half of the Python package: an adapter over the host layer (src/host), which
// every front end shares. Sources are opened, weighed and converted there, the commands and
// the printer streams run there, and every failure arrives with the host's words. Each piece
// of work runs with the interpreter's lock released. The package's Python files keep the
// type checks that name the caller's arguments and the Pillow and NumPy handling; every
// length, range and count handed over is checked here all the same, whoever calls.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "api/logo_api.h"
#include "host/description.h"
#include "host/destinations.h"
#include "host/failure.h"
#include "host/files.h"
#include "host/jobs.h"
#include "host/logo_colors.h"
#include "host/output.h"
#include "host/paper_presets.h"
#include "host/pixel_limit.h"
#include "host/pixel_size.h"
#include "host/printer_options.h"
#include "host/record_colors.h"
#include "host/source_formats.h"
#include "host/status_words.h"
#include "host/tone_choice.h"
#include "host/vocabulary.h"

namespace py = pybind11;
namespace host = dedovezir::host;

namespace {

// A host failure on its way to Python, where it becomes _native.Failure with the arguments
// (status, message, line, by_option): `line` is the message with the status named.
struct RaisedFailure {
  host::Failure failure;
};

[[noreturn]] void Raise(host::Failure failure) { throw RaisedFailure{std::move(failure)}; }

template <typename T>
T ValueOf(host::Result<T> result) {
  if (!result) Raise(result.failure());
  return std::move(*result);
}

// Host messages hold the names Python gave (UTF-8); anything else is replaced, not refused.
py::str Text(const std::string& text) {
  PyObject* decoded =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

py::bytes BytesOf(const host::Output& output) {
  const std::span<const uint8_t> bytes = output.bytes();
  return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A read-only view of a contiguous buffer (bytes, bytearray, a C-contiguous array), released
// when dropped. While it is held a bytearray cannot be resized, so the bytes stay put while
// the lock is off.
class BufferView {
 public:
  explicit BufferView(const py::handle& object) {
    if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_SIMPLE) != 0) throw py::error_already_set();
  }
  ~BufferView() { PyBuffer_Release(&view_); }
  BufferView(const BufferView&) = delete;
  BufferView& operator=(const BufferView&) = delete;
  std::span<const uint8_t> bytes() const {
    return {static_cast<const uint8_t*>(view_.buf), static_cast<size_t>(view_.len)};
  }

 private:
  Py_buffer view_{};
};

// A path as the package hands it over: its UTF-16LE code units as bytes (lone surrogates
// kept, so the platform layer refuses them as it refuses them from any host). An odd number
// of bytes, or a NUL unit that would end the path early, is refused.
std::u16string PathOf(std::string_view bytes) {
  if (bytes.size() % 2 != 0) {
    throw py::value_error("a path is UTF-16LE code units: an even number of bytes, not " +
                          std::to_string(bytes.size()));
  }
  std::u16string path(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < path.size(); ++i) {
    path[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                    (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    if (path[i] == u'\0') throw py::value_error("a path cannot hold a NUL character");
  }
  return path;
}

// A whole number of Python's that must fit `T`: a bool or any other type is a TypeError, a
// value outside T's range a ValueError; both name `what`.
template <typename T>
  requires(sizeof(T) == 4)
T WholeNumber(const py::handle& value, const std::string& what) {
  if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr())) {
    throw py::type_error(what + " must be an int, not " +
                         std::string(Py_TYPE(value.ptr())->tp_name));
  }
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (number == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
  // Every T here is a 32-bit type, whose range a long long holds.
  if (overflow != 0 || number < static_cast<long long>(std::numeric_limits<T>::min()) ||
      number > static_cast<long long>(std::numeric_limits<T>::max())) {
    throw py::value_error(what + " must fit " + (std::numeric_limits<T>::is_signed ? "a signed" :
                                                                                     "an unsigned") +
                          " " + std::to_string(8 * sizeof(T)) + "-bit field");
  }
  return static_cast<T>(number);
}

// One of the four commands; an enum value made from any other number is refused.
host::Command CheckedCommand(host::Command command) {
  switch (command) {
    case host::Command::Logo:
    case host::Command::Resize:
    case host::Command::Brightness:
    case host::Command::Extract:
      return command;
  }
  throw py::value_error("command must be one of LOGO, RESIZE, BRIGHTNESS and EXTRACT");
}

// The pixel guard's limit: 1 or more, as every front end takes it.
int64_t CheckedLimit(int64_t maxPixels) {
  if (maxPixels < 1) {
    throw py::value_error("max_pixels must be a whole number of 1 or more, not " +
                          std::to_string(maxPixels));
  }
  return maxPixels;
}

// The parameter record's seven fields as the package passes them: (width, height,
// colorCount, colors or None, halftone, brightness, pixelFormat), every field checked to fit
// its C type and the colours to hold every entry that `command` reads for this record (the
// package pads them; the record is checked here all the same). The record points into the
// colours held here.
class Record {
 public:
  Record(host::Command command, const py::tuple& fields) {
    if (fields.size() != 7) throw py::value_error("a record has seven fields");
    param_.width = WholeNumber<int32_t>(fields[0], "record: width");
    param_.height = WholeNumber<int32_t>(fields[1], "record: height");
    param_.colorCount = WholeNumber<int32_t>(fields[2], "record: colorCount");
    param_.halftone = WholeNumber<int32_t>(fields[4], "record: halftone");
    param_.brightness = WholeNumber<int32_t>(fields[5], "record: brightness");
    param_.pixelFormat = WholeNumber<uint32_t>(fields[6], "record: pixelFormat");
    const py::handle colors = fields[3];
    if (colors.is_none()) return;
    if (!PyList_Check(colors.ptr()) && !PyTuple_Check(colors.ptr())) {
      throw py::type_error("record: colors must be a list of ints or None");
    }
    const py::sequence entries = py::reinterpret_borrow<py::sequence>(colors);
    for (size_t i = 0; i < entries.size(); ++i) {
      colors_.push_back(WholeNumber<uint32_t>(entries[i], "record: colors[" + std::to_string(i) + "]"));
    }
    const int32_t read = host::ColorsRead(command, param_);
    if (colors_.size() < static_cast<size_t>(read)) {
      throw py::value_error("record: colors has " + std::to_string(colors_.size()) +
                            " entries, but the command reads " + std::to_string(read) +
                            " with colorCount " + std::to_string(param_.colorCount) +
                            " and pixelFormat " + std::to_string(param_.pixelFormat));
    }
    param_.colors = colors_.data();
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  const LogoImgParam& param() const { return param_; }

 private:
  LogoImgParam param_{};
  std::vector<uint32_t> colors_;
};

host::SourceRules RulesOf(std::string name, int64_t maxPixels) {
  return {std::move(name), maxPixels, "max_pixels= raises it"};
}

// An opened source between its size check and the job that consumes it: the picture as a
// bitmap file in the library's own block, never copied back into Python.
class Source {
 public:
  // The file at `path` (UTF-16LE bytes), named `name` in messages.
  static Source Read(const py::bytes& path, const std::string& name, int64_t maxPixels) {
    const std::u16string file = PathOf(path);
    const host::SourceRules rules = RulesOf(name, CheckedLimit(maxPixels));
    host::Result<host::Source> opened = host::Failure{};
    {
      py::gil_scoped_release unlocked;
      opened = host::ReadSource(file.c_str(), rules);
    }
    return Source(ValueOf(std::move(opened)));
  }

  // A file's bytes, in any contiguous buffer.
  static Source Open(const py::object& file, const std::string& name, int64_t maxPixels) {
    const host::SourceRules rules = RulesOf(name, CheckedLimit(maxPixels));
    const BufferView bytes(file);
    host::Result<host::Source> opened = host::Failure{};
    {
      py::gil_scoped_release unlocked;
      opened = host::OpenSource(bytes.bytes(), rules);
    }
    return Source(ValueOf(std::move(opened)));
  }

  // Rows of `channels` bytes per pixel (red, green, blue, and alpha laid over white), top
  // row first and packed, as Pillow's tobytes() and a C-contiguous array hold them. Weighed
  // by its size before its buffer is taken, as CheckPixels weighs it; the buffer must then
  // hold every row.
  static Source FromPixels(uint32_t width, uint32_t height, const py::object& pixels,
                           int channels, int64_t maxPixels) {
    if (channels != 3 && channels != 4) {
      throw py::value_error("channels must be 3 (RGB) or 4 (RGBA), not " +
                            std::to_string(channels));
    }
    CheckPixels(width, height, maxPixels);
    const uint64_t rowBytes = uint64_t{width} * static_cast<uint64_t>(channels);
    if (rowBytes > std::numeric_limits<size_t>::max()) {
      throw py::value_error("a row of " + std::to_string(rowBytes) + " bytes does not fit memory");
    }
    const BufferView rows(pixels);
    host::Result<host::Source> opened = host::Failure{};
    {
      py::gil_scoped_release unlocked;
      host::Result<host::Output> bitmap = host::BitmapFromPixels(
          width, height, rows.bytes(), static_cast<size_t>(rowBytes), channels);
      if (!bitmap) {
        opened = bitmap.failure();
      } else {
        opened = host::OpenSource(bitmap->bytes(), RulesOf("", maxPixels));
      }
    }
    return Source(ValueOf(std::move(opened)));
  }

  // The checks of a host's own picture by its size alone, before any pixel is gathered: the
  // pixel guard (FormatError with the host's words, as for a file), then a size that makes
  // no bitmap (empty, or too large: ParamError, by option).
  static void CheckPixels(uint32_t width, uint32_t height, int64_t maxPixels) {
    if (std::optional<host::Failure> failure =
            host::CheckPixelLimit(width, height, RulesOf("", CheckedLimit(maxPixels)))) {
      Raise(std::move(*failure));
    }
    if (std::optional<host::Failure> failure = host::CheckPixelsSize(width, height)) {
      Raise(std::move(*failure));
    }
  }

  int32_t width() { return Held().size.width; }
  int32_t height() { return Held().size.height; }

  // One of the four commands on the source, which it consumes; the output file's bytes.
  // `tone` (gamma, stretch): the settings of a tone-keeping method, checked by the host; none,
  // the defaults.
  py::bytes Run(host::Command command, const py::tuple& fields,
                const std::optional<std::pair<int32_t, bool>>& tone) {
    const Record record(CheckedCommand(command), fields);
    host::ToneOptions settings;
    if (tone) settings = {tone->first, tone->second};
    host::Source source = std::move(Held());
    source_.reset();
    host::Result<host::Output> output = host::Failure{};
    {
      py::gil_scoped_release unlocked;
      output = host::RunJob(command, std::move(source), record.param(), settings);
    }
    return BytesOf(ValueOf(std::move(output)));
  }

 private:
  explicit Source(host::Source source) : source_(std::move(source)) {}

  host::Source& Held() {
    if (!source_) throw py::value_error("the source has been used by a command already");
    return *source_;
  }

  std::optional<host::Source> source_;
};

// One export exactly, on a source file's bytes (None: a missing source) and a record (None:
// a missing record): (status, output bytes or None). No status raises.
py::tuple RunExport(host::Command command, const std::optional<py::object>& file,
                    const std::optional<py::tuple>& fields) {
  CheckedCommand(command);
  std::optional<Record> record;
  if (fields) record.emplace(command, *fields);
  std::optional<BufferView> bytes;
  if (file) bytes.emplace(*file);
  host::Result<host::Output> output = host::Failure{};
  {
    py::gil_scoped_release unlocked;
    output = host::RunExport(command, bytes ? std::optional(bytes->bytes()) : std::nullopt,
                             record ? &record->param() : nullptr);
  }
  if (!output) return py::make_tuple(static_cast<int32_t>(output.status()), py::none());
  return py::make_tuple(LOGOIMG_SUCCESS, BytesOf(*output));
}

// The printer stream of a logo bitmap file in the format named `format`, with the printer
// options by the host's names as text ({"band-rows": "64"}).
py::bytes PrintLogo(const py::object& logoBitmap, const std::string& format,
                    const std::optional<std::string>& key,
                    const host::PrinterOptionTexts& printerOptions) {
  const auto options = ValueOf(host::PrinterSettings(
      format, key ? std::optional<std::string_view>(*key) : std::nullopt, printerOptions));
  const BufferView bitmap(logoBitmap);
  host::Result<host::Output> stream = host::Failure{};
  {
    py::gil_scoped_release unlocked;
    stream = host::PrintLogo(bitmap.bytes(), options);
  }
  return BytesOf(ValueOf(std::move(stream)));
}

// The command that prints the logo stored under `key` (None: the default key).
py::bytes PrintStoredLogo(const std::optional<std::string>& text) {
  const auto key = ValueOf(
      host::StoredLogoKey(text ? std::optional<std::string_view>(*text) : std::nullopt));
  return BytesOf(ValueOf(host::PrintStoredLogo(key)));
}

// The command that deletes the logo stored under `key`, or every stored logo (None).
py::bytes DeleteStoredLogos(const std::optional<std::string>& text) {
  std::optional<dedovezir::printer::NvKey> key;
  if (text) key = ValueOf(host::StoredLogoKey(std::string_view(*text)));
  return BytesOf(ValueOf(host::DeleteStoredLogos(key)));
}

// The dots of a paper or label preset at a dpi (each None when not given): (width, height),
// the height 0 for paper, both 0 for neither.
std::pair<uint32_t, uint32_t> PresetDots(const std::optional<std::string>& paper,
                                         const std::optional<std::string>& label,
                                         const std::optional<std::string>& dpi) {
  const auto view = [](const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
  };
  const host::PresetDots dots = ValueOf(host::PresetSize(view(paper), view(label), view(dpi)));
  return {dots.width, dots.height};
}

// The ZPL label that prints the graphic stored under the option graphic-name.
py::bytes PrintStoredGraphic(const host::PrinterOptionTexts& options) {
  return BytesOf(ValueOf(host::PrintStoredGraphic(options)));
}

// The print colours of a logo as the user gave them (`given`, the same length), by the host's
// rules for the option `option`: a refusal raises the host's failure, by option.
void CheckPrintColors(const std::vector<uint32_t>& colors, const std::vector<std::string>& given,
                      const std::string& option) {
  if (colors.size() != given.size()) {
    throw py::value_error("check_print_colors: " + std::to_string(colors.size()) +
                          " colours and " + std::to_string(given.size()) + " texts");
  }
  if (std::optional<host::Failure> refused = host::CheckPrintColors(colors, given, option)) {
    Raise(std::move(*refused));
  }
}

// Writes `bytes` over `path` (UTF-16LE bytes) by the library's atomic replace.
void WriteOutput(const py::bytes& path, const py::object& bytes, const std::string& name) {
  const std::u16string file = PathOf(path);
  const BufferView data(bytes);
  std::optional<host::Failure> failure;
  {
    py::gil_scoped_release unlocked;
    failure = host::WriteOutput(file.c_str(), data.bytes(), name);
  }
  if (failure) Raise(std::move(*failure));
}

// The link options as the host takes them, from Python's values given as text (None: not
// given).
host::LinkTexts LinkTexts(const std::optional<std::string>& timeout,
                          const std::optional<std::string>& baud,
                          const std::optional<std::string>& flow, bool checkStatus) {
  host::LinkTexts texts;
  texts.timeout = timeout;
  texts.baud = baud;
  texts.flow = flow;
  texts.checkStatus = checkStatus;
  return texts;
}

// Sends a printer stream to `destination` (a path, a device, tcp://HOST[:PORT], a serial line
// or printer:NAME), as logoimg sends it: true, or false for '-', which Python writes.
bool Send(const std::string& destination, const py::object& stream,
          const std::optional<std::string>& timeout, const std::optional<std::string>& baud,
          const std::optional<std::string>& flow, bool checkStatus) {
  const host::Destination parsed =
      ValueOf(host::ParseDestination(destination, LinkTexts(timeout, baud, flow, checkStatus)));
  if (parsed.kind == host::Destination::Kind::kStandardOutput) return false;
  const BufferView data(stream);
  std::optional<host::Failure> failure;
  {
    py::gil_scoped_release unlocked;
    failure = host::SendStream(parsed, data.bytes());
  }
  if (failure) Raise(std::move(*failure));
  return true;
}

// An ESC/POS printer's state (DLE EOT 1 to 4) as a dict of its parts.
py::dict PrinterState(const std::string& destination, const std::optional<std::string>& timeout,
                      const std::optional<std::string>& baud,
                      const std::optional<std::string>& flow) {
  const host::Destination parsed =
      ValueOf(host::ParseDestination(destination, LinkTexts(timeout, baud, flow, false)));
  host::Result<host::PrinterState> state = host::Failure{};
  {
    py::gil_scoped_release unlocked;
    state = host::AskPrinterState(parsed);
  }
  const host::PrinterState asked = ValueOf(std::move(state));
  py::dict parts;
  parts["online"] = asked.online;
  parts["cover_open"] = asked.coverOpen;
  parts["paper_near_end"] = asked.paperNearEnd;
  parts["paper_out"] = asked.paperOut;
  parts["errors"] = asked.errors;
  parts["can_print"] = asked.CanPrint();
  parts["answers"] = py::bytes(reinterpret_cast<const char*>(asked.answers.data()),
                               asked.answers.size());
  parts["words"] = Text(host::StateWords(asked));
  return parts;
}

// The statuses of the links: (code, name, words) each.
std::vector<std::tuple<int32_t, std::string, std::string>> LinkStatuses() {
  std::vector<std::tuple<int32_t, std::string, std::string>> rows;
  for (const host::StatusWords& row : host::LinkStatusWords()) {
    rows.emplace_back(row.code, row.name, row.words);
  }
  return rows;
}

// The logo's size from the sides given (each 1 or more) and the picture's own.
std::pair<int32_t, int32_t> LogoSize(std::optional<int32_t> width, std::optional<int32_t> height,
                                     int32_t ownWidth, int32_t ownHeight, uint32_t presetWidth,
                                     uint32_t presetHeight) {
  for (const auto& [side, name] : {std::pair{width, "width"}, std::pair{height, "height"}}) {
    if (side && *side < 1) {
      throw py::value_error(std::string(name) + " must be a whole number of 1 or more, not " +
                            std::to_string(*side));
    }
  }
  // A paper or label preset gives the size the sides leave open.
  const host::PictureSize size = ValueOf(host::PresetLogoSize(
      {presetWidth, presetHeight}, width, height, {ownWidth, ownHeight}));
  return {size.width, size.height};
}

}  // namespace

PYBIND11_MODULE(_native, module) {
  module.doc() = "The native part of dedovezir, over the host layer; use the dedovezir package.";

  static py::exception<RaisedFailure> failureType(module, "Failure");
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const RaisedFailure& raisedFailure) {
      const host::Failure& failure = raisedFailure.failure;
      const py::tuple args =
          py::make_tuple(static_cast<int32_t>(failure.status), Text(failure.message),
                         Text(host::FailureLine(failure)), failure.byOption);
      PyErr_SetObject(failureType.ptr(), args.ptr());
    }
  });

  py::enum_<host::Command>(module, "Command")
      .value("LOGO", host::Command::Logo)
      .value("RESIZE", host::Command::Resize)
      .value("BRIGHTNESS", host::Command::Brightness)
      .value("EXTRACT", host::Command::Extract);

  py::class_<Source>(module, "Source")
      .def_static("read", &Source::Read, py::arg("path"), py::arg("name"), py::arg("max_pixels"))
      .def_static("open", &Source::Open, py::arg("file"), py::arg("name"), py::arg("max_pixels"))
      .def_static("from_pixels", &Source::FromPixels, py::arg("width"), py::arg("height"),
                  py::arg("pixels"), py::arg("channels"), py::arg("max_pixels"))
      .def_property_readonly("width", &Source::width)
      .def_property_readonly("height", &Source::height)
      .def("run", &Source::Run, py::arg("command"), py::arg("record"),
           py::arg("tone") = std::nullopt);

  module.def("run_export", &RunExport, py::arg("command"), py::arg("file"), py::arg("record"));
  module.def("print_logo", &PrintLogo, py::arg("bmp"), py::arg("format"), py::arg("key"),
             py::arg("options") = host::PrinterOptionTexts{});
  module.def("print_stored_logo", &PrintStoredLogo, py::arg("key"));
  module.def("print_stored_graphic", &PrintStoredGraphic, py::arg("options"));
  module.def("check_print_colors", &CheckPrintColors, py::arg("colors"), py::arg("given"),
             py::arg("option"));
  module.def("write_output", &WriteOutput, py::arg("path"), py::arg("bytes"), py::arg("name"));
  module.def("send", &Send, py::arg("destination"), py::arg("stream"), py::arg("timeout"),
             py::arg("baud"), py::arg("flow"), py::arg("check_status"));
  module.def("printer_state", &PrinterState, py::arg("destination"), py::arg("timeout"),
             py::arg("baud"), py::arg("flow"));
  module.def("link_statuses", &LinkStatuses);
  module.def("logo_size", &LogoSize, py::arg("width"), py::arg("height"), py::arg("own_width"),
             py::arg("own_height"), py::arg("preset_width") = 0, py::arg("preset_height") = 0);
  module.def("delete_stored_logos", &DeleteStoredLogos, py::arg("key"));
  module.def("preset_dots", &PresetDots, py::arg("paper"), py::arg("label"), py::arg("dpi"));
  module.def("check_pixels", &Source::CheckPixels, py::arg("width"), py::arg("height"),
             py::arg("max_pixels"));
  module.def(
      "colors_read",
      [](host::Command command, int32_t colorCount, uint32_t pixelFormat) {
        LogoImgParam param{};
        param.colorCount = colorCount;
        param.pixelFormat = pixelFormat;
        return host::ColorsRead(CheckedCommand(command), param);
      },
      py::arg("command"), py::arg("color_count"), py::arg("pixel_format"));

  module.def("vocabulary", [] { return Text(host::DescribeVocabulary()); });
  module.def(
      "parse_color",
      [](const std::string& text) { return host::ParseColor(text); }, py::arg("text"));
  module.def("prints_as_itself", &host::PrintsAsItself, py::arg("color"));
  module.def(
      "parse_halftone",
      [](const std::string& text) { return host::ParseHalftone(text); }, py::arg("text"));
  module.def("halftone_choices", [] { return Text(host::HalftoneChoices()); });
  module.def(
      "choose_halftone",
      [](const std::string& text, const std::string& option) {
        return ValueOf(host::ChooseHalftone(text, option));
      },
      py::arg("text"), py::arg("option"));
  module.def(
      "choose_tone",
      [](int32_t halftone, std::optional<std::string> gamma, std::optional<std::string> stretch) {
        const host::ToneOptions tone = ValueOf(host::ChooseTone(
            halftone, {std::move(gamma), std::move(stretch)}, {"gamma", "stretch"}));
        return std::make_pair(tone.gamma, tone.stretch);
      },
      py::arg("halftone"), py::arg("gamma"), py::arg("stretch"));
}
