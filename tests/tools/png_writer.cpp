/*
 * Builds a complete PNG in memory from a function that gives each pixel its colour. Rgb8Png
 * gathers the rows, ZlibStored wraps them as a zlib stream without compressing, and AppendChunk
 * frames each piece with its length and checksum. Every step appends to a Bytes buffer, so the
 * order of the calls is the order of the file.
 */
#include "png_writer.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace dedovezir::test::png_writer {
namespace {

// The reflected CRC-32, one bit at a time: the mask is all ones when the low bit is set and zero
// otherwise.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = ~0u;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

}  // namespace

void PutBe32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBe32(png, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so those two are joined first.
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutBe32(png, Crc32(typed.data(), typed.size()));
}

Bytes ZlibStored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  size_t at = 0;
  // The body runs at least once, so empty input still gets its final block, of length 0.
  do {
    // A stored block has a 16-bit length: 70000 bytes become blocks of 65535 and 4465.
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    out.push_back(at + n == raw.size() ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  // Adler-32 of the uncompressed bytes, which ends a zlib stream.
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(out, (b << 16) | a);
  return out;
}

Bytes Rgb8Png(uint32_t width, uint32_t height,
              const std::function<Rgb(uint32_t, uint32_t)>& pixel) {
  Bytes png(std::begin(kPngSignature), std::end(kPngSignature));
  Bytes header;
  PutBe32(header, width);
  PutBe32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, no interlace
  AppendChunk(png, "IHDR", header);
  Bytes raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // filter type None
    for (uint32_t x = 0; x < width; ++x) {
      const Rgb p = pixel(x, y);
      raw.insert(raw.end(), {p.r, p.g, p.b});
    }
  }
  AppendChunk(png, "IDAT", ZlibStored(raw));
  AppendChunk(png, "IEND", {});
  return png;
}

}  // namespace dedovezir::test::png_writer
