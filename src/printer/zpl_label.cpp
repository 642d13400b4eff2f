// ZPL: one label holding the picture as a ^GF graphic field (hexadecimal, ACS or Z64 data),
// the bare field for a label of one's own, or the graphic stored under a name with ~DG and
// the label that prints it with ^XG.
#include <string>

#include "printer/stream_writers.h"

namespace dedovezir::printer {
namespace {

// ^GFA, total bytes, bytes of the field (the same for ASCII data, compressed or not), bytes
// per row; ~DG name, total bytes, bytes per row.
std::string GraphicHead(const DotImage& image, const EncodeOptions& options) {
  const uint64_t rowBytes = RowBytes(image.width);
  const std::string total = std::to_string(rowBytes * image.height);
  if (!options.graphicName.empty()) {
    return "~DG" + options.graphicName + "," + total + "," + std::to_string(rowBytes) + ",";
  }
  std::string head;
  if (!options.fragment) {
    head = "^XA";
    if (options.labelSize) {
      // The label's size when it is known, else the picture's.
      head += "^PW" + std::to_string(options.paperWidth != 0 ? options.paperWidth : image.width) +
              "^LL" +
              std::to_string(options.labelHeight != 0 ? options.labelHeight : image.height);
    }
    head += "^FO" + std::to_string(LeftMargin(options, image.width)) + ",0";
  }
  return head + "^GFA," + total + "," + total + "," + std::to_string(rowBytes) + ",";
}

std::string GraphicTail(const EncodeOptions& options) {
  if (!options.graphicName.empty()) return "";
  return options.fragment ? "^FS" : "^FS^XZ";
}

}  // namespace

uint64_t ZplStreamSize(const DotImage& image, const EncodeOptions& options) {
  const uint64_t bytes = RowBytes(image.width) * image.height;
  // ACS never takes more characters than the hexadecimal digits it stands for.
  const uint64_t data =
      options.compression == ZplCompression::kZ64 ? Z64SizeBound(bytes) : 2 * bytes;
  return GraphicHead(image, options).size() + data + GraphicTail(options).size();
}

void WriteZpl(const DotImage& image, const EncodeOptions& options, Stream& out) {
  PutText(out, GraphicHead(image, options));
  switch (options.compression) {
    case ZplCompression::kNone: AppendHexRows(image, out); break;
    case ZplCompression::kAcs: AppendAcsRows(image, out); break;
    case ZplCompression::kZ64: AppendZ64(image, out); break;
  }
  PutText(out, GraphicTail(options));
}

void WriteZplRecall(const EncodeOptions& options, Stream& out) {
  // ^XG: the stored graphic at magnification 1 both ways.
  const std::string field = "^XG" + options.graphicName + ",1,1^FS";
  PutText(out, options.fragment ? field : "^XA^FO0,0" + field + "^XZ");
}

}  // namespace dedovezir::printer
