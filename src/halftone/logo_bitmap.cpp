#include "halftone/logo_bitmap.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "bitmap/bitmap_format.h"
#include "halftone/block_threshold.h"

namespace dedovezir {
namespace {

constexpr uint32_t kPaletteEntrySize = 4;
constexpr uint32_t kOneColourPixels = bmp::kColorTable + 2 * kPaletteEntrySize;  // 62

// Blue, green, red of a print colour: only pure red, green and blue are recognised, by the
// whole 32-bit value; everything else prints black.
void WritePrintColour(uint8_t* entry, uint32_t color) {
  entry[0] = entry[1] = entry[2] = 0;
  if (color == 0xFFu) entry[2] = 255;
  if (color == 0xFF00u) entry[1] = 255;
  if (color == 0xFF0000u) entry[0] = 255;
}

void WriteWhite(uint8_t* entry) { entry[0] = entry[1] = entry[2] = 255; }

uint32_t Luma(const uint8_t* entry) {
  return (38u * entry[2] + 75u * entry[1] + 14u * entry[0]) >> 7;
}

}  // namespace

BlockResult BuildLogoBitmap(int32_t width, int32_t height, int64_t paletteEntries,
                            const uint32_t* colors, const uint8_t* levels) {
  // The command passes colorCount + 1 for a positive colorCount; nothing smaller holds the
  // palette either form writes.
  if (width <= 0 || height <= 0 || paletteEntries < 2 || colors == nullptr || levels == nullptr) {
    return Status::ParamError;
  }
  // A palette this long cannot lie in a 32-bit block whatever the image; checked first so that
  // the 64-bit size below cannot overflow.
  if (static_cast<uint64_t>(paletteEntries) > UINT32_MAX / kPaletteEntrySize) {
    return Status::MemoryError;
  }
  const uint64_t levelStride = bmp::Stride8(static_cast<uint32_t>(width));
  const uint64_t levelBytes = levelStride * static_cast<uint32_t>(height);
  const uint64_t offBits =
      bmp::kColorTable + kPaletteEntrySize * static_cast<uint64_t>(paletteEntries);
  const std::optional<uint32_t> size = platform::CheckedBlockSize(offBits + levelBytes);
  if (!size) return Status::MemoryError;

  platform::OwnedBlock block = platform::OwnedBlock::Allocate(*size);
  if (!block) return Status::MemoryError;
  uint8_t* data = block.Lock();
  if (data == nullptr) return Status::MemoryError;  // dropping the block frees it
  uint8_t* palette = data + bmp::kColorTable;

  if (paletteEntries == 2) {
    WritePrintColour(palette, colors[0]);
    WriteWhite(palette + kPaletteEntrySize);
    // The two values go straight into bits: the rest of the block, room for a byte per
    // pixel, stays zero.
    const uint64_t bitStride = bmp::Stride1(static_cast<uint32_t>(width));
    if (!ThresholdBlocksToBits(width, height, levelStride, levels, data + kOneColourPixels,
                               static_cast<size_t>(bitStride))) {
      return Status::MemoryError;  // dropping the block frees it
    }
    bmp::WriteIndexedHeader(data, width, height, kOneColourPixels,
                            static_cast<uint32_t>(bitStride * static_cast<uint32_t>(height)), 1,
                            2);
  } else {
    uint8_t* first = palette;
    uint8_t* second = palette + kPaletteEntrySize;
    WritePrintColour(first, colors[0]);
    WritePrintColour(second, colors[1]);
    // Darker colour first; equal brightness keeps the given order.
    if (Luma(second) < Luma(first)) {
      for (int i = 0; i < 3; ++i) std::swap(first[i], second[i]);
    }
    WriteWhite(palette + 2 * kPaletteEntrySize);
    if (!ThresholdBlocks(width, height, levelStride, levels, data + offBits, 3)) {
      return Status::MemoryError;
    }
    bmp::WriteIndexedHeader(data, width, height, static_cast<uint32_t>(offBits),
                            static_cast<uint32_t>(levelBytes), 8,
                            static_cast<uint32_t>(paletteEntries));
  }
  block.Unlock();
  return block;
}

}  // namespace dedovezir
