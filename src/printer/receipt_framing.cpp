// The framing of the receipt languages around a logo: initialise, alignment, feed and cut,
// each written only when asked for, so that a stream without them can go into the middle of
// a receipt. ESC/POS and Star line mode align with their own commands; Star raster mode has
// none known to move a graphic, so its logo is padded with white dots against the paper's
// width instead.
#include "printer/stream_writers.h"

namespace dedovezir::printer {

using std::string_view_literals::operator""sv;  // the commands hold NUL bytes

// ESC @ initialise; ESC a n justification (0 left, 1 centre, 2 right); ESC d n feed n lines;
// GS V 65 0 feed to the cutting position and cut.
constexpr ReceiptCommands kEscPosFraming = {"\x1b\x40"sv, "\x1b\x61"sv, "\x1b\x64"sv,
                                            "\x1d\x56\x41\x00"sv};
// ESC @ initialise; ESC GS a n position alignment; ESC a n feed n lines; ESC d 2 feed to the
// cutting position and cut.
constexpr ReceiptCommands kStarLineFraming = {"\x1b\x40"sv, "\x1b\x1d\x61"sv, "\x1b\x61"sv,
                                              "\x1b\x64\x02"sv};
// Raster mode: alignment by white dots; its page commands are not written.
constexpr ReceiptCommands kStarRasterFraming = {"\x1b\x40"sv, ""sv, "\x1b\x61"sv,
                                                "\x1b\x64\x02"sv};

namespace {

// The justification byte of ESC a and ESC GS a.
uint8_t AlignByte(Align align) {
  switch (align) {
    case Align::kCenter: return 1;
    case Align::kRight: return 2;
    default: return 0;
  }
}

bool Commanded(const EncodeOptions& options) {
  return options.align != Align::kNone && !options.format->framing->align.empty();
}

}  // namespace

uint32_t LeftMargin(const EncodeOptions& options, uint32_t width) {
  if (options.paperWidth <= width) return 0;
  const uint32_t room = options.paperWidth - width;
  switch (options.align) {
    case Align::kCenter: return room / 2;
    case Align::kRight: return room;
    default: return 0;
  }
}

bool PadsForAlign(const EncodeOptions& options) {
  const ReceiptCommands* framing = options.format->framing;
  return framing != nullptr && framing->align.empty() && options.align != Align::kNone;
}

uint64_t FramingSize(const EncodeOptions& options) {
  const ReceiptCommands* framing = options.format->framing;
  if (framing == nullptr) return 0;
  uint64_t size = 0;
  if (options.init) size += framing->init.size();
  // The justification before the logo and, unless left, back to left after it.
  if (Commanded(options)) size += (framing->align.size() + 1) * (options.align == Align::kLeft ? 1 : 2);
  if (options.feed > 0) size += framing->feed.size() + 1;
  if (options.cut) size += framing->cut.size();
  return size;
}

void AppendFramingHead(const EncodeOptions& options, Stream& out) {
  const ReceiptCommands* framing = options.format->framing;
  if (framing == nullptr) return;
  if (options.init) PutText(out, framing->init);
  if (Commanded(options)) {
    PutText(out, framing->align);
    out.push_back(AlignByte(options.align));
  }
}

void AppendFramingTail(const EncodeOptions& options, Stream& out) {
  const ReceiptCommands* framing = options.format->framing;
  if (framing == nullptr) return;
  // Text after the logo keeps the justification a receipt starts with.
  if (Commanded(options) && options.align != Align::kLeft) {
    PutText(out, framing->align);
    out.push_back(0);
  }
  if (options.feed > 0) {
    PutText(out, framing->feed);
    out.push_back(static_cast<uint8_t>(options.feed));
  }
  if (options.cut) PutText(out, framing->cut);
}

DotPlanes PaddedOnTheLeft(const DotImage& image, uint32_t margin) {
  DotPlanes padded;
  padded.width = image.width + margin;
  padded.height = image.height;
  const uint64_t fromBytes = RowBytes(image.width);
  const uint64_t toBytes = RowBytes(padded.width);
  for (auto [from, to] : {std::pair{image.first, &padded.first}, std::pair{image.second, &padded.second}}) {
    if (from.empty()) continue;
    to->assign(static_cast<size_t>(toBytes * image.height), 0);
    for (uint64_t y = 0; y < image.height; ++y) {
      for (uint64_t x = 0; x < image.width; ++x) {
        if (!DotAt(from, fromBytes, x, y)) continue;
        const uint64_t at = x + margin;
        (*to)[static_cast<size_t>(y * toBytes + at / 8)] |= static_cast<uint8_t>(0x80u >> (at % 8));
      }
    }
  }
  return padded;
}

}  // namespace dedovezir::printer
