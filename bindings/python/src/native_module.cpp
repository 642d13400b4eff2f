// The native half of the Python package: the four exports with their output kept in memory,
// the pixel conversions and the printer streams, each run with the interpreter's lock
// released. Everything Python-shaped (names, defaults, errors) lives in the package's
// __init__.py.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "api/kept_output.h"
#include "api/logo_api.h"
#include "bitmap/loader.h"
#include "bitmap/rgb_bitmap.h"
#if defined(DEDOVEZIR_HAVE_SPNG)
#include "png/png_bitmap.h"
#endif
#include "printer/dot_planes.h"
#include "printer/printer_encoder.h"

namespace py = pybind11;

namespace {

// The exports in the order of the numbers the package passes.
constexpr dedovezir::Command kCommands[] = {dedovezir::Command::Logo, dedovezir::Command::Resize,
                                          dedovezir::Command::Brightness,
                                          dedovezir::Command::Extract};

// A path as the package hands it over: its UTF-16LE code units as bytes (lone surrogates
// kept, so the library refuses them as it refuses them from any host).
std::u16string LibraryPath(std::string_view bytes) {
  std::u16string path(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < path.size(); ++i) {
    path[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                    (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return path;
}

// One export, its output kept: the source is the file `path` names, or the file bytes
// `file`, or missing when both are None. The record's seven fields arrive one by one (no
// record at all when `hasRecord` is false), the colours in an array the package sized for
// every entry the export reads. Returns (status, output bytes or None).
py::tuple RunExport(int command, const std::optional<py::bytes>& path,
                    const std::optional<py::bytes>& file, bool hasRecord, int32_t width,
                    int32_t height, int32_t colorCount,
                    const std::optional<std::vector<uint32_t>>& colors, int32_t halftone,
                    int32_t brightness, uint32_t pixelFormat) {
  if (command < 0 || command >= static_cast<int>(std::size(kCommands))) {
    throw py::value_error("unknown export number " + std::to_string(command));
  }
  LogoImgParam param{};
  param.width = width;
  param.height = height;
  param.colorCount = colorCount;
  param.colors = colors ? colors->data() : nullptr;
  param.halftone = halftone;
  param.brightness = brightness;
  param.pixelFormat = pixelFormat;
  const LogoImgParam* record = hasRecord ? &param : nullptr;

  dedovezir::CommandOutput output;
  dedovezir::Status status;
  if (file) {
    // The bytes object is immutable and kept alive by the caller while the lock is off.
    const std::string_view bytes = *file;
    py::gil_scoped_release unlocked;
    status = dedovezir::RunOnBytesKeepingOutput(
        kCommands[command],
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), record, output);
  } else {
    const std::optional<std::u16string> source =
        path ? std::optional(LibraryPath(*path)) : std::nullopt;
    py::gil_scoped_release unlocked;
    status = dedovezir::RunKeepingOutput(kCommands[command], source ? source->c_str() : nullptr,
                                         record, output);
  }
  if (status != dedovezir::Status::Success) {
    return py::make_tuple(static_cast<int32_t>(status), py::none());
  }
  return py::make_tuple(LOGOIMG_SUCCESS,
                        py::bytes(reinterpret_cast<const char*>(output.block.data()),
                                  output.length));
}

// What the load finds of a source before decoding it, from the file `path` names or from the
// file bytes `file`: (status, width, height), the status the export's load would give.
py::tuple ProbeSource(const std::optional<py::bytes>& path, const std::optional<py::bytes>& file) {
  dedovezir::SourceHeader header{};
  if (file) {
    const std::string_view bytes = *file;
    header = dedovezir::ProbeSourceBytes(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  } else {
    const std::u16string source = path ? LibraryPath(*path) : std::u16string();
    py::gil_scoped_release unlocked;
    header = dedovezir::ProbeSource(source.c_str());
  }
  return py::make_tuple(static_cast<int32_t>(header.status), header.width, header.height);
}

// A read-only view of a contiguous buffer, released when dropped.
class ContiguousBytes {
 public:
  explicit ContiguousBytes(const py::object& object) {
    if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_SIMPLE) != 0) throw py::error_already_set();
  }
  ~ContiguousBytes() { PyBuffer_Release(&view_); }
  ContiguousBytes(const ContiguousBytes&) = delete;
  ContiguousBytes& operator=(const ContiguousBytes&) = delete;
  const uint8_t* data() const { return static_cast<const uint8_t*>(view_.buf); }
  size_t size() const { return static_cast<size_t>(view_.len); }

 private:
  Py_buffer view_{};
};

// Rows of red, green, blue (and alpha) bytes, top row first, `rowBytes` apart, as a 24-bit
// bitmap file.
py::bytes EncodeRgb(uint32_t width, uint32_t height, const py::object& pixels, size_t rowBytes,
                     int channels) {
  if (channels != 3 && channels != 4) throw py::value_error("channels must be 3 or 4");
  const uint32_t size = dedovezir::Rgb24FileSize(width, height);
  if (size == 0) throw py::value_error("the picture is empty or too large for a bitmap");
  const ContiguousBytes rows(pixels);
  const size_t rowNeeds = size_t{width} * static_cast<size_t>(channels);
  if (rowBytes < rowNeeds || rows.size() < rowNeeds ||
      height - 1 > (rows.size() - rowNeeds) / rowBytes) {
    throw py::value_error("the pixel buffer is shorter than its size says");
  }
  // Filled in place, so the file exists in memory once.
  py::bytes file(nullptr, size);
  auto* out = reinterpret_cast<uint8_t*>(PyBytes_AS_STRING(file.ptr()));
  {
    py::gil_scoped_release unlocked;
    dedovezir::WriteRgb24File(width, height, rows.data(), rowBytes, channels, out);
  }
  return file;
}

// What a printer stream call gives the package: (0, "", bytes) on success, (18, message, None)
// for an option or a picture the format cannot take, (32, message, None) when memory ran out.
py::tuple PrinterResult(const dedovezir::printer::Encoded& encoded) {
  using dedovezir::printer::Refusal;
  if (encoded) {
    return py::make_tuple(LOGOIMG_SUCCESS, "",
                          py::bytes(reinterpret_cast<const char*>(encoded.bytes.data()),
                                    encoded.bytes.size()));
  }
  const int32_t status =
      encoded.refusal == Refusal::kMemory ? LOGOIMG_ERR_MEMORY : LOGOIMG_ERR_PARAM;
  return py::make_tuple(status, encoded.message, py::none());
}

std::optional<dedovezir::printer::NvKey> KeyOf(const std::optional<std::string>& key) {
  if (!key) return dedovezir::printer::kDefaultNvKey;
  return dedovezir::printer::ParseNvKey(*key);
}

// The printer stream of a logo bitmap file (1-bit or 8-bit, as the logo conversion and the
// extraction write it) in the format named `format`.
py::tuple EncodePrinter(const py::bytes& bmp, const std::string& format,
                        const std::optional<std::string>& key) {
  namespace printer = dedovezir::printer;
  const printer::Format parsed = printer::FindFormat(format);
  if (!parsed) throw py::value_error("format: unknown printer format '" + format + "'");
  const std::optional<printer::NvKey> nvKey = KeyOf(key);
  if (!nvKey) throw py::value_error("key must be two characters from ' ' to '~'");
  const std::string_view file = bmp;
  printer::Encoded encoded;
  {
    py::gil_scoped_release unlocked;
    const printer::Planes planes = printer::PlanesFromLogoBitmap(
        {reinterpret_cast<const uint8_t*>(file.data()), file.size()});
    if (!planes) {
      encoded.refusal = printer::Refusal::kBadPlanes;
      encoded.message = planes.error;
    } else {
      encoded = printer::Encode(planes.planes.View(), {parsed, *nvKey});
    }
  }
  return PrinterResult(encoded);
}

// The command that prints the non-volatile logo stored under `key`.
py::tuple NvPrintCommand(const std::optional<std::string>& key) {
  const std::optional<dedovezir::printer::NvKey> nvKey = KeyOf(key);
  if (!nvKey) throw py::value_error("key must be two characters from ' ' to '~'");
  return PrinterResult(dedovezir::printer::NvPrintCommand(*nvKey));
}

#if defined(DEDOVEZIR_HAVE_SPNG)
// A PNG file's bytes as a 24-bit bitmap file, as logoimg decodes them, or with `headerOnly`
// its header alone: (status, reason, bitmap bytes or None, width, height). SourceError for a
// broken file, MemoryError for one too large for a bitmap; width and height are 0 until the
// header has been read, and the bytes are b"" for the header alone.
py::tuple DecodePng(const py::bytes& png, bool headerOnly) {
  using dedovezir::png::Failure;
  const std::string_view bytes = png;
  const std::span input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  dedovezir::png::PngBitmap decoded;
  {
    py::gil_scoped_release unlocked;
    decoded = headerOnly ? dedovezir::png::ReadPngHeader(input) : dedovezir::png::DecodePng(input);
  }
  int32_t status = LOGOIMG_ERR_MEMORY;
  std::string reason = decoded.reason;
  py::object file = py::none();
  switch (decoded.failure) {
    case Failure::kNone:
      status = LOGOIMG_SUCCESS;
      file = py::bytes(reinterpret_cast<const char*>(decoded.file.data()), decoded.file.size());
      break;
    case Failure::kBroken:
      status = LOGOIMG_ERR_SOURCE;
      reason = "not an intact PNG file (" + decoded.reason + ")";
      break;
    case Failure::kTooLarge:
      reason = std::to_string(decoded.width) + " x " + std::to_string(decoded.height) +
               " pixels, too large for a bitmap";
      break;
    case Failure::kMemory: break;
  }
  return py::make_tuple(status, reason, file, decoded.width, decoded.height);
}
#endif

std::vector<std::string> PrinterFormats() {
  std::vector<std::string> names;
  for (const dedovezir::printer::FormatRow& format : dedovezir::printer::Formats()) {
    names.emplace_back(format.name);
  }
  return names;
}

}  // namespace

PYBIND11_MODULE(_native, module) {
  module.doc() = "The native part of dedovezir; use the dedovezir package instead.";
  module.def("run_export", &RunExport, py::arg("command"), py::arg("path"), py::arg("file"),
             py::arg("has_record"), py::arg("width"), py::arg("height"), py::arg("color_count"),
             py::arg("colors"), py::arg("halftone"), py::arg("brightness"),
             py::arg("pixel_format"));
  module.def(
      "rgb24_file_size",
      [](uint64_t width, uint64_t height) { return dedovezir::Rgb24FileSize(width, height); },
      py::arg("width"), py::arg("height"));
  module.def("encode_printer", &EncodePrinter, py::arg("bmp"), py::arg("format"),
             py::arg("key"));
  module.def("nv_print_command", &NvPrintCommand, py::arg("key"));
  module.def("printer_formats", &PrinterFormats);
  module.def("probe_source", &ProbeSource, py::arg("path"), py::arg("file"));
#if defined(DEDOVEZIR_HAVE_SPNG)
  module.def("decode_png", &DecodePng, py::arg("png"), py::arg("header_only") = false);
#endif
  module.def("encode_rgb", &EncodeRgb, py::arg("width"), py::arg("height"), py::arg("pixels"),
             py::arg("row_bytes"), py::arg("channels"));
}
