#include "printer/printer_encoder.h"

#include <new>
#include <stdexcept>

#include "printer/stream_writers.h"

namespace dedovezir::printer {
namespace {

constexpr uint64_t kMaxStreamBytes = UINT32_MAX;
constexpr char kLowestKeyChar = 32;
constexpr char kHighestKeyChar = 126;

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
  return Refuse(Refusal::kBadKey, std::string("the key must be ") + kNvKeyRule);
}

// "a, b or c": the formats that print two colours.
std::string TwoColorFormatNames() {
  std::vector<const char*> names;
  for (const FormatRow& row : Formats()) {
    if (row.twoColors) names.push_back(row.name);
  }
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
    list += names[i];
  }
  return list;
}

}  // namespace

Format FindFormat(std::string_view name) {
  for (const FormatRow& row : Formats()) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

FormatLimits LimitsOf(Format format, bool twoColor) {
  return twoColor && format->twoColors ? format->twoColorLimits : format->limits;
}

std::optional<NvKey> ParseNvKey(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  const NvKey key = {text[0], text[1]};
  if (!ValidKey(key)) return std::nullopt;
  return key;
}

Encoded CheckFits(Format format, uint32_t width, uint32_t height, bool twoColor) {
  const std::string name = format->name;
  if (width == 0 || height == 0) {
    return Refuse(Refusal::kEmpty, "the picture is empty (" + std::to_string(width) + " x " +
                                       std::to_string(height) + " dots)");
  }
  if (twoColor && !format->twoColors) {
    return Refuse(Refusal::kTwoColors,
                  name + " prints one colour: use " + TwoColorFormatNames() + " for two colours");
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
  if (options.format->takesKey && !ValidKey(options.key)) return BadKey();
  const uint64_t streamBytes = options.format->streamSize(image);
  if (streamBytes > kMaxStreamBytes) {
    return Refuse(Refusal::kTooLarge, std::string("the ") + options.format->name +
                                          " stream would exceed 4 GiB: make the picture smaller");
  }
  Encoded result;
  try {
    result.bytes.reserve(static_cast<size_t>(streamBytes));
    options.format->write(image, options, result.bytes);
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
