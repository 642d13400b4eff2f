// One ZPL label holding the picture as an uncompressed ASCII-hex graphic field.
#include <string>

#include "printer/stream_writers.h"

namespace dedovezir::printer {
namespace {

std::string LabelHead(const DotImage& image) {
  const uint64_t rowBytes = RowBytes(image.width);
  const uint64_t total = rowBytes * image.height;
  // ^GFA, total bytes, bytes of the field (the same, uncompressed), bytes per row.
  return "^XA^FO0,0^GFA," + std::to_string(total) + "," + std::to_string(total) + "," +
         std::to_string(rowBytes) + ",";
}

constexpr const char* kLabelTail = "^FS^XZ";
constexpr uint64_t kLabelTailBytes = 6;

}  // namespace

uint64_t ZplStreamSize(const DotImage& image) {
  return LabelHead(image).size() + 2 * RowBytes(image.width) * image.height + kLabelTailBytes;
}

void WriteZpl(const DotImage& image, const EncodeOptions&, Stream& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string head = LabelHead(image);
  out.insert(out.end(), head.begin(), head.end());
  const uint64_t rowBytes = RowBytes(image.width);
  for (uint64_t y = 0; y < image.height; ++y) {
    for (uint64_t i = 0; i < rowBytes; ++i) {
      const uint8_t byte = RowByte(image.first, image.width, y, i);
      out.push_back(static_cast<uint8_t>(kHex[byte >> 4]));
      out.push_back(static_cast<uint8_t>(kHex[byte & 0x0F]));
    }
  }
  out.insert(out.end(), kLabelTail, kLabelTail + kLabelTailBytes);
}

}  // namespace dedovezir::printer
