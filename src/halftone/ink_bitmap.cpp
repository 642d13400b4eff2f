/*
 * Packs a plane of ink indices into a bitmap held in one memory block. BuildInkBitmap checks its
 * arguments, sizes and locks the block, writes the palette, the pixels and then the header, and
 * unlocks the block before handing it over. Both colours go through PrintedColour before their
 * brightness is compared, so the palette order follows what is printed, not what was asked for.
 */
#include "halftone/ink_bitmap.h"

#include <optional>

#include "bitmap/bitmap_format.h"

namespace dedovezir {
namespace {

constexpr uint32_t kPaletteEntrySize = 4;

// Leaves the entry's fourth byte as it finds it.
void WriteEntry(uint8_t* entry, uint32_t color) {
  entry[0] = static_cast<uint8_t>(color >> 16);  // blue
  entry[1] = static_cast<uint8_t>(color >> 8);   // green
  entry[2] = static_cast<uint8_t>(color);        // red
}

// The same weights the logo bitmap orders its two colours by.
uint32_t Luma(uint32_t color) {
  // The weights sum to 127, so the total stays far inside 32 bits. Black gives 0, pure blue 27,
  // red 75 and green 149.
  return (38u * (color & 0xFF) + 75u * ((color >> 8) & 0xFF) + 14u * ((color >> 16) & 0xFF)) >> 7;
}

// The paper bits of eight ink bytes, the first in the most significant bit.
uint8_t PaperBits(const uint8_t* in) {
  uint32_t bits = 0;
  for (int32_t k = 0; k < 8; ++k) bits = (bits << 1) | (in[k] == 0 ? 1u : 0u);
  return static_cast<uint8_t>(bits);
}

}  // namespace

uint32_t PrintedColour(uint32_t color) {
  // The match is exact: 0xFE, one step short of pure red, already gives black.
  if (color == 0xFFu || color == 0xFF00u || color == 0xFF0000u) return color;
  return 0;
}

BlockResult BuildInkBitmap(int32_t width, int32_t height, int64_t paletteEntries,
                           const uint32_t* colors, const uint8_t* inks, size_t inkStride) {
  if (width <= 0 || height <= 0 || paletteEntries < 2 || colors == nullptr || inks == nullptr) {
    return Status::ParamError;
  }
  // Keeps the palette's byte size, and the entry count cast for the header, within 32 bits.
  if (static_cast<uint64_t>(paletteEntries) > UINT32_MAX / kPaletteEntrySize) {
    return Status::MemoryError;
  }
  const bool oneColour = paletteEntries == 2;
  const uint64_t stride = oneColour ? bmp::Stride1(static_cast<uint32_t>(width))
                                    : bmp::Stride8(static_cast<uint32_t>(width));
  const uint64_t pixelBytes = stride * static_cast<uint32_t>(height);
  const uint64_t offBits =
      bmp::kColorTable + kPaletteEntrySize * static_cast<uint64_t>(paletteEntries);
  // The sum is formed in 64 bits, so a huge size reaches this check without wrapping round.
  const std::optional<uint32_t> size = platform::CheckedBlockSize(offBits + pixelBytes);
  if (!size) return Status::MemoryError;
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(*size);
  if (!block) return Status::MemoryError;
  uint8_t* data = block.Lock();
  if (data == nullptr) return Status::MemoryError;
  uint8_t* palette = data + bmp::kColorTable;
  uint8_t* pixels = data + offBits;
  const size_t rowBytes = static_cast<size_t>(stride);

  if (oneColour) {
    WriteEntry(palette, PrintedColour(colors[0]));
    WriteEntry(palette + kPaletteEntrySize, 0xFFFFFF);
    // Bit set for the paper (entry 1), most significant bit first; rows bottom-up. Eight
    // pixels at a time without a branch: dots are as hard to guess as coin tosses.
    const int32_t whole = width / 8;
    for (int32_t r = 0; r < height; ++r) {
      const uint8_t* in = inks + static_cast<size_t>(r) * inkStride;
      uint8_t* out = pixels + static_cast<size_t>(height - 1 - r) * rowBytes;
      for (int32_t i = 0; i < whole; ++i) out[i] = PaperBits(in + 8 * i);
      // The last width % 8 pixels. The OR only sets bits, so the block has to start zeroed. With
      // width 10, pixels 8 and 9 land in bits 0x80 and 0x40 of byte 1.
      for (int32_t x = 8 * whole; x < width; ++x) {
        out[x >> 3] = static_cast<uint8_t>(out[x >> 3] | ((in[x] == 0 ? 0x80u : 0u) >> (x & 7)));
      }
    }
  } else {
    const uint32_t first = PrintedColour(colors[0]);
    const uint32_t second = PrintedColour(colors[1]);
    // Darker colour first; equal brightness keeps the given order.
    const bool swapped = Luma(second) < Luma(first);
    WriteEntry(palette, swapped ? second : first);
    WriteEntry(palette + kPaletteEntrySize, swapped ? first : second);
    WriteEntry(palette + 2 * kPaletteEntrySize, 0xFFFFFF);
    // Indexed by ink, with paper at entry 2. Given red then blue, blue is the darker, so swapped
    // is true: ink 1 (red) maps to entry 1 and ink 2 (blue) to entry 0.
    const uint8_t entryOf[3] = {2, static_cast<uint8_t>(swapped ? 1 : 0),
                                static_cast<uint8_t>(swapped ? 0 : 1)};
    for (int32_t r = 0; r < height; ++r) {
      const uint8_t* in = inks + static_cast<size_t>(r) * inkStride;
      uint8_t* out = pixels + static_cast<size_t>(height - 1 - r) * rowBytes;
      // An index above 2 is drawn as paper instead of reading past entryOf.
      for (int32_t x = 0; x < width; ++x) out[x] = entryOf[in[x] < 3 ? in[x] : 0];
    }
  }
  bmp::WriteIndexedHeader(data, width, height, static_cast<uint32_t>(offBits),
                          static_cast<uint32_t>(pixelBytes), oneColour ? 1 : 8,
                          static_cast<uint32_t>(paletteEntries));
  block.Unlock();
  return block;
}

}  // namespace dedovezir
