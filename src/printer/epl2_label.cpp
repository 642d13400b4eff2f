// EPL2: a whole label (N, q with the width in dots, GW, P1), or with options.fragment the GW
// command alone. In GW data a 0 bit prints.
#include <string>

#include "printer/stream_writers.h"

namespace dedovezir::printer {
namespace {

std::string LabelHead(const DotImage& image, const EncodeOptions& options) {
  // N clears the image buffer; q sets the label's width (the picture's when it is unknown).
  const uint64_t width = options.paperWidth != 0 ? options.paperWidth : image.width;
  return options.fragment ? "" : "N\nq" + std::to_string(width) + "\n";
}

// GW x, y, bytes per row, rows, then the rows.
std::string GraphicHead(const DotImage& image, const EncodeOptions& options) {
  return "GW" + std::to_string(LeftMargin(options, image.width)) + ",0," +
         std::to_string(RowBytes(image.width)) + "," + std::to_string(image.height) + ",";
}

std::string LabelTail(const EncodeOptions& options) {
  return options.fragment ? "\n" : "\nP1\n";
}

}  // namespace

uint64_t Epl2StreamSize(const DotImage& image, const EncodeOptions& options) {
  return LabelHead(image, options).size() + GraphicHead(image, options).size() +
         RowBytes(image.width) * image.height + LabelTail(options).size();
}

void WriteEpl2(const DotImage& image, const EncodeOptions& options, Stream& out) {
  PutText(out, LabelHead(image, options));
  PutText(out, GraphicHead(image, options));
  AppendInvertedRows(image.first, image.width, image.height, out);
  PutText(out, LabelTail(options));
}

}  // namespace dedovezir::printer
