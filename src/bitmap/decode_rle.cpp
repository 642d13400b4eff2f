// Run-length streams of 8-bit and 4-bit palette bitmaps. The stream alone decides where pixels
// go, so every step is bounded here: pixels outside the pixel area are dropped, and a stream
// that runs out before its end-of-bitmap code ends with the file.
#include <algorithm>

#include "bitmap/decoders.h"
#include "bitmap/palette_table.h"

namespace dedovezir {
namespace {

// Codes that begin with a zero byte.
constexpr uint8_t kRleEndOfLine = 0;
constexpr uint8_t kRleEndOfBitmap = 1;
constexpr uint8_t kRleDelta = 2;

// The stream: file bytes from `at` up to `end`.
struct Stream {
  const uint8_t* file;
  uint64_t at;
  uint64_t end;
};

bool Take(Stream& in, uint8_t& byte) {
  if (in.at >= in.end) return false;
  byte = in.file[in.at++];
  return true;
}

// Where the next pixel goes, as offsets into the pixel area rather than pointers. Offsets never
// exceed `area`: once at or past it every later pixel falls outside anyway (only an end of line
// moves back, and it moves to the row start, which is kept exactly while inside), so holding
// them there loses nothing and keeps hostile runs and deltas from overflowing.
struct Cursor {
  uint8_t* rows;
  uint64_t area;  // stride x height
  uint64_t stride;
  uint64_t position = 0;
  uint64_t rowStart = 0;
};

uint64_t Advance(uint64_t offset, uint64_t by, uint64_t area) {
  return by >= area - offset ? area : offset + by;
}

void Put(Cursor& out, const uint8_t* bgr) {
  if (out.position + 3 <= out.area) {
    uint8_t* pixel = out.rows + out.position;
    pixel[0] = bgr[0];
    pixel[1] = bgr[1];
    pixel[2] = bgr[2];
  }
  out.position = Advance(out.position, 3, out.area);
}

// A run that starts past the area is skipped whole: none of its pixels can land.
bool Outside(const Cursor& out) { return out.position >= out.area; }

template <bool kFourBit>
bool DecodeRunLength(const DecoderSource& source, const DecoderTarget& target) {
  PaletteTable palette;
  TabulatePalette(source, kFourBit ? 16 : 256, palette);
  const uint64_t rows = static_cast<uint64_t>(std::max(target.height, 0));
  Cursor out{target.rows, uint64_t{target.stride} * rows, target.stride};
  Stream in{source.file, std::min(source.pixelOffset, source.fileSize), source.fileSize};

  uint8_t first = 0;
  uint8_t second = 0;
  while (Take(in, first) && Take(in, second)) {
    if (first != 0) {
      // Encoded run: `first` pixels of one index, or of two alternating, high half first.
      if (Outside(out)) {
        out.position = Advance(out.position, 3 * uint64_t{first}, out.area);
        continue;
      }
      for (uint32_t i = 0; i < first; ++i) {
        const uint8_t index = kFourBit ? ((i & 1) ? second & 0x0F : second >> 4) : second;
        Put(out, palette.bgr[index]);
      }
      continue;
    }
    switch (second) {
      case kRleEndOfLine:
        out.rowStart = Advance(out.rowStart, out.stride, out.area);
        out.position = out.rowStart;
        break;
      case kRleEndOfBitmap:
        return true;
      case kRleDelta: {
        uint8_t dx = 0;
        uint8_t dy = 0;
        if (!Take(in, dx) || !Take(in, dy)) return true;
        const uint64_t rowsUp = dy * out.stride;
        out.position = Advance(out.position, 3 * uint64_t{dx} + rowsUp, out.area);
        out.rowStart = Advance(out.rowStart, rowsUp, out.area);
        break;
      }
      default: {
        // Absolute run of `second` pixels, its bytes padded to an even count.
        const uint32_t count = second;
        const uint32_t bytes = kFourBit ? (count + 1) / 2 : count;
        uint8_t byte = 0;
        for (uint32_t k = 0; k < bytes; ++k) {
          if (!Take(in, byte)) return true;
          if (kFourBit) {
            Put(out, palette.bgr[byte >> 4]);
            if (2 * k + 1 < count) Put(out, palette.bgr[byte & 0x0F]);
          } else {
            Put(out, palette.bgr[byte]);
          }
        }
        if ((bytes & 1) != 0 && !Take(in, byte)) return true;
        break;
      }
    }
  }
  return true;  // the file ended without an end-of-bitmap code: what was decoded stays
}

}  // namespace

bool DecodeRle8(const DecoderSource& source, const DecoderTarget& target) {
  return DecodeRunLength<false>(source, target);
}

bool DecodeRle4(const DecoderSource& source, const DecoderTarget& target) {
  return DecodeRunLength<true>(source, target);
}

}  // namespace dedovezir
