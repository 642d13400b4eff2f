// Per-depth decoders that fill the rows of a new 24-bit block from a source file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dedovezir {

// The source file as read: every byte of it, with the header fields the loader has checked.
// Decoders read nothing outside file[0 .. fileSize).
struct DecoderSource {
  const uint8_t* file;
  uint32_t fileSize;
  uint32_t colorTableOffset;  // 14 + biSize; entries wholly outside the file decode as black
  uint32_t pixelOffset;  // bfOffBits, at most fileSize; uncompressed rows lie wholly inside
  int32_t width;         // biWidth, above 0
  int32_t height;        // |biHeight|, above 0
  bool topDown;          // biHeight was negative
  uint32_t compression;  // biCompression
  // BI_BITFIELDS masks are at file bytes 54, 58 and 62; the loader has checked they lie
  // inside the file when compression is BI_BITFIELDS.
};

// The new block's pixel area: `height` rows of `stride` bytes from block byte 54, zero-filled.
struct DecoderTarget {
  uint8_t* rows;
  int32_t width;
  int32_t height;
  size_t stride;  // 24-bit stride of width
};

// True when the rows are filled, false for a compression the decoder does not accept (or
// rows that do not lie inside the file).
using Rgb24Decoder = bool (*)(const DecoderSource& source, const DecoderTarget& target);

bool DecodePalette1(const DecoderSource& source, const DecoderTarget& target);
bool DecodePalette4(const DecoderSource& source, const DecoderTarget& target);
bool DecodePalette8(const DecoderSource& source, const DecoderTarget& target);
bool DecodeRle4(const DecoderSource& source, const DecoderTarget& target);
bool DecodeRle8(const DecoderSource& source, const DecoderTarget& target);
bool DecodeMasks16(const DecoderSource& source, const DecoderTarget& target);
bool DecodeMasks32(const DecoderSource& source, const DecoderTarget& target);
// Uncompressed 24-bit rows that cannot be handed on as they are (colour table, larger header,
// top-down, short last row): copied into the built layout.
bool DecodeRgb24(const DecoderSource& source, const DecoderTarget& target);

}  // namespace dedovezir
