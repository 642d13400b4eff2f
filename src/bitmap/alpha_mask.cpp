/*
 * Locates the alpha field of 16- and 32-bit bitmaps and reads it pixel by pixel from the file's
 * own bytes. FindAlphaMask gathers the layout once, without checking that the pixel rows are in
 * the file; AlphaAt therefore bounds each read itself and answers opaque where it cannot read.
 * Both must be given the same file bytes.
 */
#include "bitmap/alpha_mask.h"

#include "bitmap/bitmap_format.h"

namespace dedovezir {
namespace {

// The alpha mask follows the three colour masks inside the information header.
constexpr uint32_t kAlphaMask = bmp::kColorMasks + 12;     // 66
// 14 + 56 = 70, just the end of the four mask bytes at 66.
constexpr uint32_t kSmallestHeaderWithAlpha = 56;

bool Inside(std::span<const uint8_t> file, uint64_t offset, uint64_t length) {
  // Subtracting, once the offset is known to fit, avoids a sum that could wrap.
  return offset <= file.size() && length <= file.size() - offset;
}

}  // namespace

std::optional<AlphaMask> FindAlphaMask(std::span<const uint8_t> file) {
  if (!Inside(file, 0, bmp::kHeadersSize)) return std::nullopt;
  const uint8_t* bytes = file.data();
  const uint32_t bits = bmp::ReadU16(bytes + bmp::kBiBitCount);
  if (bits != 16 && bits != 32) return std::nullopt;
  if (bmp::ReadU32(bytes + bmp::kBiCompression) != bmp::BI_BITFIELDS) return std::nullopt;
  if (bmp::ReadU32(bytes + bmp::kBiSize) < kSmallestHeaderWithAlpha) return std::nullopt;
  if (!Inside(file, kAlphaMask, 4)) return std::nullopt;

  const uint32_t pixelBits = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  AlphaMask alpha{};
  alpha.bitsPerPixel = bits;
  alpha.mask = bmp::ReadU32(bytes + kAlphaMask) & pixelBits;
  if (alpha.mask == 0) return std::nullopt;
  alpha.maximum = alpha.mask;
  // Ends because the mask is not zero; 0xF000 gives shift 12 and maximum 15.
  while ((alpha.maximum & 1u) == 0) {
    alpha.maximum >>= 1;
    ++alpha.shift;
  }

  const int32_t width = bmp::ReadI32(bytes + bmp::kBiWidth);
  const int32_t height = bmp::ReadI32(bytes + bmp::kBiHeight);
  // INT32_MIN has no positive counterpart, so negating it below would overflow.
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  alpha.width = width;
  alpha.topDown = height < 0;
  alpha.height = alpha.topDown ? -height : height;
  alpha.pixelOffset = bmp::ReadU32(bytes + bmp::kBfOffBits);
  alpha.stride = bits == 16 ? bmp::Stride16(static_cast<uint32_t>(width))
                            : bmp::Stride32(static_cast<uint32_t>(width));
  return alpha;
}

uint8_t AlphaAt(std::span<const uint8_t> file, const AlphaMask& alpha, uint32_t x, uint32_t row) {
  constexpr uint8_t kOpaque = 255;
  if (alpha.mask == 0 || alpha.maximum == 0) return kOpaque;
  if (x >= static_cast<uint32_t>(alpha.width) || row >= static_cast<uint32_t>(alpha.height)) {
    return kOpaque;
  }
  const uint64_t pixelBytes = alpha.bitsPerPixel == 16 ? 2 : 4;
  // A row that starts beyond the file is refused before its offset is formed; what remains
  // stays below 2^32 + 2^32 + 2^31 * 4, far inside 64 bits.
  if (row != 0 && alpha.stride > file.size() / row) return kOpaque;
  const uint64_t offset = uint64_t{alpha.pixelOffset} + uint64_t{row} * alpha.stride +
                          uint64_t{x} * pixelBytes;
  if (!Inside(file, offset, pixelBytes)) return kOpaque;
  const uint8_t* pixel = file.data() + offset;
  const uint32_t value = pixelBytes == 2 ? bmp::ReadU16(pixel) : bmp::ReadU32(pixel);
  // The product needs 64 bits when the mask is wide. With mask 0xF000, pixel 0x7000 gives field 7
  // and 7 * 255 / 15 = 119.
  const uint64_t field = (value & alpha.mask) >> alpha.shift;
  return static_cast<uint8_t>(field * 255 / alpha.maximum);
}

}  // namespace dedovezir
