// The writer of each format's command stream, behind Encode. Every writer takes a picture
// that Encode has checked (size, planes, limits) and appends the whole stream to `out`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "printer/printer_encoder.h"

namespace dedovezir::printer {

// Whether dot (x, y) of a plane prints; x < width, y < height.
inline bool DotAt(std::span<const uint8_t> plane, uint64_t rowBytes, uint64_t x, uint64_t y) {
  return (plane[y * rowBytes + x / 8] & (0x80u >> (x % 8))) != 0;
}

// Byte `index` of a dot row with the bits past the width cleared, so that stray padding
// bits never print.
inline uint8_t RowByte(std::span<const uint8_t> plane, uint64_t width, uint64_t y,
                       uint64_t index) {
  const uint64_t rowBytes = RowBytes(width);
  uint8_t byte = plane[y * rowBytes + index];
  if (index + 1 == rowBytes && width % 8 != 0) {
    byte &= static_cast<uint8_t>(0xFF00u >> (width % 8));
  }
  return byte;
}

// Rows [top, top + rows) of a plane as RowByte gives them.
inline void AppendRows(std::span<const uint8_t> plane, uint64_t width, uint64_t top,
                       uint64_t rows, Stream& out) {
  const uint64_t rowBytes = RowBytes(width);
  for (uint64_t y = top; y < top + rows; ++y) {
    for (uint64_t i = 0; i < rowBytes; ++i) out.push_back(RowByte(plane, width, y, i));
  }
}

inline void PutU16(Stream& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Each format's stream length (exact, or an upper bound where a band may lack its second
// plane or the data is compressed) and writer, as its row in format_table.cpp names them.
uint64_t RasterStreamSize(const DotImage& image, const EncodeOptions& options);
uint64_t EscPosColumnStreamSize(const DotImage& image, const EncodeOptions& options);
uint64_t StarLineStreamSize(const DotImage& image, const EncodeOptions& options);
uint64_t StarRasterStreamSize(const DotImage& image, const EncodeOptions& options);
uint64_t GraphicsStreamSize(const DotImage& image, const EncodeOptions& options);
uint64_t NvStreamSize(const DotImage& image, const EncodeOptions& options);
uint64_t ZplStreamSize(const DotImage& image, const EncodeOptions& options);
uint64_t TsplStreamSize(const DotImage& image, const EncodeOptions& options);
uint64_t Epl2StreamSize(const DotImage& image, const EncodeOptions& options);
uint64_t CpclStreamSize(const DotImage& image, const EncodeOptions& options);

void WriteRaster(const DotImage& image, const EncodeOptions& options, Stream& out);
void WriteEscPosColumns(const DotImage& image, const EncodeOptions& options, Stream& out);
void WriteStarLine(const DotImage& image, const EncodeOptions& options, Stream& out);
void WriteStarRaster(const DotImage& image, const EncodeOptions& options, Stream& out);
void WriteGraphics(const DotImage& image, const EncodeOptions& options, Stream& out);
void WriteNvDefinition(const DotImage& image, const EncodeOptions& options, Stream& out);
void WriteZpl(const DotImage& image, const EncodeOptions& options, Stream& out);
void WriteTspl(const DotImage& image, const EncodeOptions& options, Stream& out);
void WriteEpl2(const DotImage& image, const EncodeOptions& options, Stream& out);
void WriteCpcl(const DotImage& image, const EncodeOptions& options, Stream& out);

// Text appended as it is.
inline void PutText(Stream& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Rows [0, height) with every bit flipped, for the languages in which a 0 bit prints: the
// bits past the width are then 1 and print nothing.
inline void AppendInvertedRows(std::span<const uint8_t> plane, uint64_t width, uint64_t height,
                               Stream& out) {
  const uint64_t rowBytes = RowBytes(width);
  for (uint64_t y = 0; y < height; ++y) {
    for (uint64_t i = 0; i < rowBytes; ++i) {
      out.push_back(static_cast<uint8_t>(~RowByte(plane, width, y, i)));
    }
  }
}

// Upper-case hexadecimal of rows [0, height), two digits a byte.
void AppendHexRows(const DotImage& image, Stream& out);

// The ZPL graphic data of a picture: hexadecimal, ACS run lengths (G-Y 1-19, g-z 20-400 in
// steps of 20, ',' the rest of the row white, '!' black, ':' the row above again) or
// ":Z64:" base64 of the zlib stream ":" CRC-16 of the base64 text in four hexadecimal digits.
void AppendAcsRows(const DotImage& image, Stream& out);
void AppendZ64(const DotImage& image, Stream& out);
// An upper bound of AppendZ64's length for `bytes` bytes of rows.
uint64_t Z64SizeBound(uint64_t bytes);
// CRC-16, polynomial 0x1021, start 0 (as Z64 takes it).
uint16_t Crc16(std::span<const uint8_t> bytes);

// The label printing the graphic stored under options.graphicName (StoredGraphicLabel).
void WriteZplRecall(const EncodeOptions& options, Stream& out);

// A receipt language's framing commands, each followed by its parameter byte where it takes
// one. An empty `align`: the language has no alignment command, and the picture is padded
// with white dots against the paper's width instead.
struct ReceiptCommands {
  std::string_view init;
  std::string_view align;  // + 0 left, 1 centre, 2 right
  std::string_view feed;   // + lines
  std::string_view cut;
};
extern const ReceiptCommands kEscPosFraming;
extern const ReceiptCommands kStarLineFraming;
extern const ReceiptCommands kStarRasterFraming;

// Whether the picture is padded for options.align (a receipt language without an alignment
// command), and the picture so padded: `margin` white dots on the left of every row.
bool PadsForAlign(const EncodeOptions& options);
DotPlanes PaddedOnTheLeft(const DotImage& image, uint32_t margin);

// The framing bytes before and after the picture, and their count.
uint64_t FramingSize(const EncodeOptions& options);
void AppendFramingHead(const EncodeOptions& options, Stream& out);
void AppendFramingTail(const EncodeOptions& options, Stream& out);

// The command that prints a stored logo; not a format of its own.
void WriteNvPrint(NvKey key, Stream& out);
// The command that deletes the stored logo under `key`, or every stored logo without one.
void WriteNvDelete(std::optional<NvKey> key, Stream& out);

}  // namespace dedovezir::printer
