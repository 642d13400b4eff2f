// 16- and 32-bit direct-colour rows, through the default masks or those stored at file byte 54.
#include "bitmap/bitmap_format.h"
#include "bitmap/decoders.h"
#include "bitmap/source_rows.h"

namespace dedovezir {
namespace {

// Defaults of BI_RGB: 5-5-5 for 16 bits, 8-8-8 for 32 bits.
constexpr uint32_t kDefault16[3] = {0x7C00, 0x03E0, 0x001F};
constexpr uint32_t kDefault32[3] = {0xFF0000, 0xFF00, 0xFF};

struct Channel {
  uint32_t mask;
  uint32_t shift;    // zero bits below the mask's lowest set bit, at most the pixel's width
  uint32_t maximum;  // mask >> shift: the largest value of the field (16 bits only)
};

// Red, green, blue; false for a compression without masks.
bool ChooseMasks(const DecoderSource& source, const uint32_t (&defaults)[3],
                 uint32_t (&masks)[3]) {
  if (source.compression == bmp::BI_RGB) {
    for (int c = 0; c < 3; ++c) masks[c] = defaults[c];
    return true;
  }
  if (source.compression != bmp::BI_BITFIELDS) return false;
  if (uint64_t{bmp::kColorMasks} + 12 > source.fileSize) return false;
  for (int c = 0; c < 3; ++c) masks[c] = bmp::ReadU32(source.file + bmp::kColorMasks + 4 * c);
  return true;
}

Channel MakeChannel(uint32_t mask, uint32_t limit) {
  Channel channel{mask, 0, mask};
  while (channel.shift < limit && (channel.maximum & 1u) == 0) {
    ++channel.shift;
    channel.maximum >>= 1;
  }
  return channel;
}

// Shared row walk: readPixel(row, x) takes one source pixel, putPixel(p, out) writes its
// three bytes.
template <typename ReadPixel, typename PutPixel>
void WalkRows(const DecoderSource& source, const DecoderTarget& target, uint64_t sourceStride,
              ReadPixel readPixel, PutPixel putPixel) {
  const uint32_t width = static_cast<uint32_t>(source.width);
  const uint8_t* rows = source.file + source.pixelOffset;
  for (int32_t r = 0; r < source.height; ++r) {
    const uint8_t* row = rows + static_cast<size_t>(r) * static_cast<size_t>(sourceStride);
    // Top-down rows are stored bottom-up, as every later stage expects.
    const int32_t stored = source.topDown ? source.height - 1 - r : r;
    uint8_t* out = target.rows + static_cast<size_t>(stored) * target.stride;
    for (uint32_t x = 0; x < width; ++x, out += 3) putPixel(readPixel(row, x), out);
  }
}

}  // namespace

bool DecodeMasks16(const DecoderSource& source, const DecoderTarget& target) {
  uint32_t masks[3];
  if (!ChooseMasks(source, kDefault16, masks)) return false;
  const uint64_t sourceStride = bmp::Stride16(static_cast<uint32_t>(source.width));
  if (!PlainRowsInside(source, 16, sourceStride)) return false;
  Channel channels[3];
  for (int c = 0; c < 3; ++c) channels[c] = MakeChannel(masks[c] & 0xFFFFu, 16);

  const auto value = [](const Channel& ch, uint32_t p) -> uint8_t {
    // A mask without bits has nothing to scale by: that channel is 0.
    if (ch.maximum == 0) return 0;
    const uint32_t field = ((p & ch.mask) >> ch.shift) & 0xFFu;
    return static_cast<uint8_t>(field * 255 / ch.maximum);
  };
  WalkRows(
      source, target, sourceStride,
      [](const uint8_t* row, uint32_t x) -> uint32_t { return bmp::ReadU16(row + 2 * size_t{x}); },
      [&](uint32_t p, uint8_t* out) {
        out[0] = value(channels[2], p);
        out[1] = value(channels[1], p);
        out[2] = value(channels[0], p);
      });
  return true;
}

bool DecodeMasks32(const DecoderSource& source, const DecoderTarget& target) {
  uint32_t masks[3];
  if (!ChooseMasks(source, kDefault32, masks)) return false;
  const uint64_t sourceStride = bmp::Stride32(static_cast<uint32_t>(source.width));
  if (!PlainRowsInside(source, 32, sourceStride)) return false;
  Channel channels[3];
  for (int c = 0; c < 3; ++c) channels[c] = MakeChannel(masks[c], 32);

  // Only the low 8 bits of each field are kept; 64 bits let a mask of zero shift by 32.
  const auto value = [](const Channel& ch, uint32_t p) -> uint8_t {
    return static_cast<uint8_t>((uint64_t{p & ch.mask} >> ch.shift) & 0xFFu);
  };
  WalkRows(
      source, target, sourceStride,
      [](const uint8_t* row, uint32_t x) { return bmp::ReadU32(row + 4 * size_t{x}); },
      [&](uint32_t p, uint8_t* out) {
        out[0] = value(channels[2], p);
        out[1] = value(channels[1], p);
        out[2] = value(channels[0], p);
      });
  return true;
}

}  // namespace dedovezir
