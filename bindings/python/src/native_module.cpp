// The native half of the Python package: an adapter over the host layer (src/host), which
// every front end shares. Sources are opened, weighed and converted there, the commands and
// the printer streams run there, and every failure arrives with the host's words. Each piece
// of work runs with the interpreter's lock released. The package's Python files keep the
// type checks and the Pillow and NumPy handling.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "api/logo_api.h"
#include "host/description.h"
#include "host/failure.h"
#include "host/files.h"
#include "host/jobs.h"
#include "host/output.h"
#include "host/pixel_size.h"
#include "host/source_formats.h"
#include "host/status_words.h"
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
// kept, so the platform layer refuses them as it refuses them from any host).
std::u16string PathOf(std::string_view bytes) {
  std::u16string path(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < path.size(); ++i) {
    path[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                    (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return path;
}

// The parameter record's seven fields as the package passes them: (width, height,
// colorCount, colors or None, halftone, brightness, pixelFormat), the colours sized by the
// package for every entry the command reads. The record points into the colours held here.
class Record {
 public:
  explicit Record(const py::tuple& fields) {
    if (fields.size() != 7) throw py::value_error("a record has seven fields");
    param_.width = fields[0].cast<int32_t>();
    param_.height = fields[1].cast<int32_t>();
    param_.colorCount = fields[2].cast<int32_t>();
    if (!fields[3].is_none()) {
      colors_ = fields[3].cast<std::vector<uint32_t>>();
      param_.colors = colors_.data();
    }
    param_.halftone = fields[4].cast<int32_t>();
    param_.brightness = fields[5].cast<int32_t>();
    param_.pixelFormat = fields[6].cast<uint32_t>();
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
    const host::SourceRules rules = RulesOf(name, maxPixels);
    host::Result<host::Source> opened = host::Failure{};
    {
      py::gil_scoped_release unlocked;
      opened = host::ReadSource(file.c_str(), rules);
    }
    return Source(ValueOf(std::move(opened)));
  }

  // A file's bytes, in any contiguous buffer.
  static Source Open(const py::object& file, const std::string& name, int64_t maxPixels) {
    const BufferView bytes(file);
    const host::SourceRules rules = RulesOf(name, maxPixels);
    host::Result<host::Source> opened = host::Failure{};
    {
      py::gil_scoped_release unlocked;
      opened = host::OpenSource(bytes.bytes(), rules);
    }
    return Source(ValueOf(std::move(opened)));
  }

  // Rows of `channels` bytes per pixel (red, green, blue, and alpha laid over white), top
  // row first and packed, as Pillow's tobytes() and a C-contiguous array hold them. No pixel
  // guard: the picture is in memory already.
  static Source FromPixels(uint32_t width, uint32_t height, const py::object& pixels,
                           int channels) {
    const BufferView rows(pixels);
    host::Result<host::Source> opened = host::Failure{};
    {
      py::gil_scoped_release unlocked;
      host::Result<host::Output> bitmap = host::BitmapFromPixels(
          width, height, rows.bytes(), size_t{width} * static_cast<size_t>(channels), channels);
      if (!bitmap) {
        opened = bitmap.failure();
      } else {
        opened = host::OpenSource(bitmap->bytes(),
                                  RulesOf("", std::numeric_limits<int64_t>::max()));
      }
    }
    return Source(ValueOf(std::move(opened)));
  }

  int32_t width() { return Held().size.width; }
  int32_t height() { return Held().size.height; }

  // One of the four commands on the source, which it consumes; the output file's bytes.
  py::bytes Run(host::Command command, const py::tuple& fields) {
    const Record record(fields);
    host::Source source = std::move(Held());
    source_.reset();
    host::Result<host::Output> output = host::Failure{};
    {
      py::gil_scoped_release unlocked;
      output = host::RunJob(command, std::move(source), record.param());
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
  std::optional<Record> record;
  if (fields) record.emplace(*fields);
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

// The printer stream of a logo bitmap file in the format named `format`.
py::bytes PrintLogo(const py::object& logoBitmap, const std::string& format,
                    const std::optional<std::string>& key) {
  const auto options = ValueOf(host::PrinterOptions(
      format, key ? std::optional<std::string_view>(*key) : std::nullopt));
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

// The logo's size from the sides given and the picture's own.
std::pair<int32_t, int32_t> LogoSize(std::optional<int32_t> width, std::optional<int32_t> height,
                                     int32_t ownWidth, int32_t ownHeight) {
  const host::PictureSize size = ValueOf(host::LogoSize(width, height, {ownWidth, ownHeight}));
  return {size.width, size.height};
}

void CheckPixelsSize(uint32_t width, uint32_t height) {
  if (std::optional<host::Failure> failure = host::CheckPixelsSize(width, height)) {
    Raise(std::move(*failure));
  }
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
                  py::arg("pixels"), py::arg("channels"))
      .def_property_readonly("width", &Source::width)
      .def_property_readonly("height", &Source::height)
      .def("run", &Source::Run, py::arg("command"), py::arg("record"));

  module.def("run_export", &RunExport, py::arg("command"), py::arg("file"), py::arg("record"));
  module.def("print_logo", &PrintLogo, py::arg("bmp"), py::arg("format"), py::arg("key"));
  module.def("print_stored_logo", &PrintStoredLogo, py::arg("key"));
  module.def("write_output", &WriteOutput, py::arg("path"), py::arg("bytes"), py::arg("name"));
  module.def("logo_size", &LogoSize, py::arg("width"), py::arg("height"), py::arg("own_width"),
             py::arg("own_height"));
  module.def("check_pixels_size", &CheckPixelsSize, py::arg("width"), py::arg("height"));

  module.def("vocabulary", [] { return Text(host::DescribeVocabulary()); });
  module.def(
      "parse_color",
      [](const std::string& text) { return host::ParseColor(text); }, py::arg("text"));
  module.def("prints_as_itself", &host::PrintsAsItself, py::arg("color"));
  module.def(
      "parse_halftone",
      [](const std::string& text) { return host::ParseHalftone(text); }, py::arg("text"));
  module.def("halftone_choices", [] { return Text(host::HalftoneChoices()); });
}
