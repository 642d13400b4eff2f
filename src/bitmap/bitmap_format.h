// Windows bitmap file layout: field offsets, compressions, row strides and little-endian
// access. Every multi-byte field is little-endian.
#pragma once

#include <cstdint>
#include <cstring>

namespace dedovezir::bmp {

// File header (14 bytes).
constexpr uint32_t kBfType = 0;       // 2 bytes, "BM"
constexpr uint32_t kBfSize = 2;       // 4 bytes, length of the file
constexpr uint32_t kBfReserved1 = 6;  // 2 bytes
constexpr uint32_t kBfReserved2 = 8;  // 2 bytes
constexpr uint32_t kBfOffBits = 10;   // 4 bytes, file offset of the pixel rows
constexpr uint32_t kFileHeaderSize = 14;

// Information header (40 bytes in its classic form), offsets from the start of the file.
constexpr uint32_t kBiSize = 14;           // 4 bytes, size of the information header
constexpr uint32_t kBiWidth = 18;          // 4 bytes, signed
constexpr uint32_t kBiHeight = 22;         // 4 bytes, signed; negative means top-down
constexpr uint32_t kBiPlanes = 26;         // 2 bytes
constexpr uint32_t kBiBitCount = 28;       // 2 bytes, bits per pixel
constexpr uint32_t kBiCompression = 30;    // 4 bytes
constexpr uint32_t kBiSizeImage = 34;      // 4 bytes, bytes of pixel rows
constexpr uint32_t kBiXPelsPerMeter = 38;  // 4 bytes
constexpr uint32_t kBiYPelsPerMeter = 42;  // 4 bytes
constexpr uint32_t kBiClrUsed = 46;        // 4 bytes
constexpr uint32_t kBiClrImportant = 50;   // 4 bytes
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;  // 54: rows of a built block

// Colour table entries and BI_BITFIELDS masks lie right behind the classic headers.
constexpr uint32_t kColorTable = 54;
constexpr uint32_t kColorMasks = 54;

// biCompression values.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }

inline void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void WriteI32(uint8_t* p, int32_t v) { WriteU32(p, static_cast<uint32_t>(v)); }

// Row strides: bits per pixel x width, up to a multiple of 32 bits. 64-bit so that no width
// can overflow them; callers check the block size they lead to.
inline uint64_t Stride24(uint64_t width) { return (3 * width + 3) & ~uint64_t{3}; }
inline uint64_t Stride8(uint64_t width) { return (width + 3) & ~uint64_t{3}; }
inline uint64_t Stride1(uint64_t width) { return ((width + 7) / 8 + 3) & ~uint64_t{3}; }
inline uint64_t Stride4(uint64_t width) { return ((width + 1) / 2 + 3) & ~uint64_t{3}; }
inline uint64_t Stride16(uint64_t width) { return (2 * width + 2) & ~uint64_t{3}; }
inline uint64_t Stride32(uint64_t width) { return 4 * width; }

// Fills the 54-byte header of a built 24-bit block: the source's file header copied whole,
// then bfSize and bfOffBits overwritten, and the information header field by field; every
// field not named is zero.
inline void WriteBuilt24Header(uint8_t* block, const uint8_t* sourceFileHeader, int32_t width,
                               int32_t height) {
  // The source header may be the block's own (an image resampled in place).
  std::memmove(block, sourceFileHeader, kFileHeaderSize);
  std::memset(block + kFileHeaderSize, 0, kHeadersSize - kFileHeaderSize);
  const uint32_t sizeImage =
      static_cast<uint32_t>(Stride24(static_cast<uint32_t>(width)) * static_cast<uint32_t>(height));
  WriteU32(block + kBfSize, kHeadersSize + sizeImage);
  WriteU32(block + kBfOffBits, kHeadersSize);
  WriteU32(block + kBiSize, kInfoHeaderSize);
  WriteI32(block + kBiWidth, width);
  WriteI32(block + kBiHeight, height);
  WriteU16(block + kBiPlanes, 1);
  WriteU16(block + kBiBitCount, 24);
  WriteU32(block + kBiSizeImage, sizeImage);
}

// Fills the 54-byte header of a built bitmap with a colour table (the logo and ink bitmaps):
// "BM", the sizes and offsets given, reserved fields zero, `colorsUsed` entries used and
// important.
inline void WriteIndexedHeader(uint8_t* block, int32_t width, int32_t height, uint32_t offBits,
                               uint32_t sizeImage, uint16_t bitCount, uint32_t colorsUsed) {
  WriteU16(block + kBfType, 0x4D42);  // "BM"
  WriteU32(block + kBfSize, offBits + sizeImage);
  WriteU16(block + kBfReserved1, 0);
  WriteU16(block + kBfReserved2, 0);
  WriteU32(block + kBfOffBits, offBits);
  WriteU32(block + kBiSize, kInfoHeaderSize);
  WriteI32(block + kBiWidth, width);
  WriteI32(block + kBiHeight, height);
  WriteU16(block + kBiPlanes, 1);
  WriteU16(block + kBiBitCount, bitCount);
  WriteU32(block + kBiSizeImage, sizeImage);
  WriteU32(block + kBiClrUsed, colorsUsed);
  WriteU32(block + kBiClrImportant, colorsUsed);
}

}  // namespace dedovezir::bmp
