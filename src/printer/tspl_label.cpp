// TSPL: a whole label (SIZE in mm at the printer's dpi, GAP, CLS, BITMAP, PRINT 1), or with
// options.fragment the BITMAP command alone. In BITMAP data a 0 bit prints.
#include <string>

#include "printer/stream_writers.h"

namespace dedovezir::printer {
namespace {

// Dots as millimetres at `dpi`, rounded up to a tenth, so that the label holds every dot.
std::string Millimetres(uint64_t dots, uint32_t dpi) {
  const uint64_t tenths = (dots * 254 + dpi - 1) / dpi;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " mm";
}

std::string LabelHead(const DotImage& image, const EncodeOptions& options) {
  if (options.fragment) return "";
  // The label's size when it is known, else the picture's; the gap between die-cut labels,
  // as most label rolls have it.
  const uint64_t width = options.paperWidth != 0 ? options.paperWidth : image.width;
  const uint64_t height = options.labelHeight != 0 ? options.labelHeight : image.height;
  return "SIZE " + Millimetres(width, options.dpi) + "," + Millimetres(height, options.dpi) +
         "\r\nGAP 3 mm,0 mm\r\nCLS\r\n";
}

// BITMAP x, y, bytes per row, rows, mode 0 (overwrite), then the rows.
std::string BitmapHead(const DotImage& image, const EncodeOptions& options) {
  return "BITMAP " + std::to_string(LeftMargin(options, image.width)) + ",0," +
         std::to_string(RowBytes(image.width)) + "," + std::to_string(image.height) + ",0,";
}

std::string LabelTail(const EncodeOptions& options) {
  return options.fragment ? "\r\n" : "\r\nPRINT 1\r\n";
}

}  // namespace

uint64_t TsplStreamSize(const DotImage& image, const EncodeOptions& options) {
  return LabelHead(image, options).size() + BitmapHead(image, options).size() +
         RowBytes(image.width) * image.height + LabelTail(options).size();
}

void WriteTspl(const DotImage& image, const EncodeOptions& options, Stream& out) {
  PutText(out, LabelHead(image, options));
  PutText(out, BitmapHead(image, options));
  AppendInvertedRows(image.first, image.width, image.height, out);
  PutText(out, LabelTail(options));
}

}  // namespace dedovezir::printer
