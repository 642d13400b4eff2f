// CPCL: a whole label (! 0 dpi dpi rows 1, the graphic, PRINT), or with options.fragment the
// graphic command alone: EG with hexadecimal data (the default) or CG with binary data. A 1
// bit prints.
#include <string>

#include "printer/stream_writers.h"

namespace dedovezir::printer {
namespace {

bool Binary(const EncodeOptions& options) { return options.cpclForm == CpclForm::kBinary; }

std::string LabelHead(const DotImage& image, const EncodeOptions& options) {
  if (options.fragment) return "";
  // Offset 0, the resolution both ways, the label's height in dots (the picture's when it is
  // unknown), one copy.
  const std::string dpi = std::to_string(options.dpi);
  const uint64_t height = options.labelHeight != 0 ? options.labelHeight : image.height;
  return "! 0 " + dpi + " " + dpi + " " + std::to_string(height) + " 1\r\n";
}

// EG or CG, bytes per row, rows, x, y, then the data.
std::string GraphicHead(const DotImage& image, const EncodeOptions& options) {
  return std::string(Binary(options) ? "CG " : "EG ") + std::to_string(RowBytes(image.width)) +
         " " + std::to_string(image.height) + " " +
         std::to_string(LeftMargin(options, image.width)) + " 0 ";
}

std::string LabelTail(const EncodeOptions& options) {
  return options.fragment ? "\r\n" : "\r\nPRINT\r\n";
}

}  // namespace

uint64_t CpclStreamSize(const DotImage& image, const EncodeOptions& options) {
  const uint64_t bytes = RowBytes(image.width) * image.height;
  return LabelHead(image, options).size() + GraphicHead(image, options).size() +
         (Binary(options) ? bytes : 2 * bytes) + LabelTail(options).size();
}

void WriteCpcl(const DotImage& image, const EncodeOptions& options, Stream& out) {
  PutText(out, LabelHead(image, options));
  PutText(out, GraphicHead(image, options));
  if (Binary(options)) {
    AppendRows(image.first, image.width, 0, image.height, out);
  } else {
    AppendHexRows(image, out);
  }
  PutText(out, LabelTail(options));
}

}  // namespace dedovezir::printer
