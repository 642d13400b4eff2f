#include "printer/printer_encoder.h"

#include <new>
#include <stdexcept>

#include "printer/stream_writers.h"

namespace dedovezir::printer {
namespace {

struct FormatInfo {
  Format format;
  const char* name;
  bool twoColors;
  FormatLimits limits;
  FormatLimits twoColorLimits;
};

// Widths are what each command's size field holds, except where the printers' own
// limits are smaller: 2047 dots for the graphics functions, 1662 rows for one NV
// definition, 32000 dots (ZPL's coordinate range) for a label.
constexpr FormatInfo kFormats[] = {
    {Format::kEscPosRaster, "escpos-raster", false, {65535u * 8, 0}, {}},
    {Format::kEscPosColumn, "escpos-column", false, {65535, 0}, {}},
    {Format::kEscPosGraphics, "escpos-graphics", true, {2047, 0}, {2047, 0}},
    {Format::kEscPosNv, "escpos-nv", true, {2047, 1662}, {2047, 1662}},
    {Format::kStarLine, "star-line", false, {65535, 0}, {}},
    {Format::kZpl, "zpl", false, {32000, 32000}, {}},
};
constexpr Format kFormatOrder[] = {Format::kEscPosRaster, Format::kEscPosColumn,
                                   Format::kEscPosGraphics, Format::kEscPosNv,
                                   Format::kStarLine, Format::kZpl};
static_assert(std::size(kFormats) == std::size(kFormatOrder));

constexpr uint64_t kMaxStreamBytes = UINT32_MAX;
constexpr char kLowestKeyChar = 32;
constexpr char kHighestKeyChar = 126;

const FormatInfo& InfoOf(Format format) {
  for (const FormatInfo& info : kFormats) {
    if (info.format == format) return info;
  }
  return kFormats[0];
}

Encoded Refuse(Refusal refusal, std::string message) {
  Encoded result;
  result.refusal = refusal;
  result.message = std::move(message);
  return result;
}

bool ValidKey(NvKey key) {
  for (char c : key) {
    if (c < kLowestKeyChar || c > kHighestKeyChar) return false;
  }
  return true;
}

Encoded BadKey() {
  return Refuse(Refusal::kBadKey,
                "the key must be two characters from space (32) to '~' (126), such as L1");
}

uint64_t StreamSize(const DotImage& image, Format format) {
  switch (format) {
    case Format::kEscPosRaster: return RasterStreamSize(image);
    case Format::kEscPosColumn:
    case Format::kStarLine: return ColumnStreamSize(image, format);
    case Format::kEscPosGraphics: return GraphicsStreamSize(image);
    case Format::kEscPosNv: return NvStreamSize(image);
    case Format::kZpl: return ZplStreamSize(image);
  }
  return 0;
}

void WriteStream(const DotImage& image, const EncodeOptions& options, Stream& out) {
  switch (options.format) {
    case Format::kEscPosRaster: WriteRaster(image, out); break;
    case Format::kEscPosColumn: WriteEscPosColumns(image, out); break;
    case Format::kEscPosGraphics: WriteGraphics(image, out); break;
    case Format::kEscPosNv: WriteNvDefinition(image, options.key, out); break;
    case Format::kStarLine: WriteStarLine(image, out); break;
    case Format::kZpl: WriteZpl(image, out); break;
  }
}

}  // namespace

const char* FormatName(Format format) { return InfoOf(format).name; }

std::optional<Format> ParseFormat(std::string_view name) {
  for (const FormatInfo& info : kFormats) {
    if (name == info.name) return info.format;
  }
  return std::nullopt;
}

std::span<const Format> AllFormats() { return kFormatOrder; }

bool PrintsTwoColors(Format format) { return InfoOf(format).twoColors; }

FormatLimits LimitsOf(Format format, bool twoColor) {
  const FormatInfo& info = InfoOf(format);
  return twoColor && info.twoColors ? info.twoColorLimits : info.limits;
}

std::optional<NvKey> ParseNvKey(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  const NvKey key = {text[0], text[1]};
  if (!ValidKey(key)) return std::nullopt;
  return key;
}

Encoded CheckFits(Format format, uint32_t width, uint32_t height, bool twoColor) {
  const std::string name = FormatName(format);
  if (width == 0 || height == 0) {
    return Refuse(Refusal::kEmpty, "the picture is empty (" + std::to_string(width) + " x " +
                                       std::to_string(height) + " dots)");
  }
  if (twoColor && !PrintsTwoColors(format)) {
    return Refuse(Refusal::kTwoColors,
                  name + " prints one colour: use escpos-graphics or escpos-nv for two colours");
  }
  const FormatLimits limits = LimitsOf(format, twoColor);
  if (width > limits.maxWidth) {
    return Refuse(Refusal::kTooWide, name + " takes at most " + std::to_string(limits.maxWidth) +
                                         " dots across, the picture has " +
                                         std::to_string(width) + ": make it narrower");
  }
  if (limits.maxHeight != 0 && height > limits.maxHeight) {
    return Refuse(Refusal::kTooTall, name + " takes at most " +
                                         std::to_string(limits.maxHeight) +
                                         " rows, the picture has " + std::to_string(height) +
                                         ": make it shorter");
  }
  return {};
}

Encoded Encode(const DotImage& image, const EncodeOptions& options) {
  if (Encoded fits = CheckFits(options.format, image.width, image.height, image.twoColor());
      !fits) {
    return fits;
  }
  const uint64_t planeBytes = RowBytes(image.width) * image.height;
  for (const std::span<const uint8_t>* plane : {&image.first, &image.second}) {
    if (plane == &image.second && plane->empty()) continue;  // one colour
    if (plane->size() < planeBytes) {
      return Refuse(Refusal::kBadPlanes,
                    "a dot plane holds " + std::to_string(plane->size()) + " bytes, " +
                        std::to_string(image.width) + " x " + std::to_string(image.height) +
                        " dots need " + std::to_string(planeBytes));
    }
  }
  if (options.format == Format::kEscPosNv && !ValidKey(options.key)) return BadKey();
  const uint64_t streamBytes = StreamSize(image, options.format);
  if (streamBytes > kMaxStreamBytes) {
    return Refuse(Refusal::kTooLarge, std::string("the ") + FormatName(options.format) +
                                          " stream would exceed 4 GiB: make the picture smaller");
  }
  Encoded result;
  try {
    result.bytes.reserve(static_cast<size_t>(streamBytes));
    WriteStream(image, options, result.bytes);
  } catch (const std::bad_alloc&) {
    return Refuse(Refusal::kMemory, "not enough memory for the printer stream");
  } catch (const std::length_error&) {  // beyond what a vector holds on a 32-bit machine
    return Refuse(Refusal::kMemory, "not enough memory for the printer stream");
  }
  return result;
}

Encoded NvPrintCommand(NvKey key) {
  if (!ValidKey(key)) return BadKey();
  Encoded result;
  WriteNvPrint(key, result.bytes);
  return result;
}

}  // namespace dedovezir::printer
