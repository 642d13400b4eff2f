// A small PNG writer for the tests of PNG sources, independent of the decoder under test:
// stored (uncompressed) deflate blocks and filter type 0 on every row.
#pragma once

#include <cstdint>
#include <functional>

#include "support/bmp_builder.h"

// In a namespace of its own, beside any other PNG writer of the tests.
namespace dedovezir::test::png_writer {

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

void PutBe32(Bytes& out, uint32_t value);
// A chunk of `type` with its length and checksum.
void AppendChunk(Bytes& png, const char* type, const Bytes& data);
// `raw` as a zlib stream of stored blocks.
Bytes ZlibStored(const Bytes& raw);

// An 8-bit RGB PNG whose pixel (x, y), row 0 at the top, is pixel(x, y).
Bytes Rgb8Png(uint32_t width, uint32_t height, const std::function<Rgb(uint32_t, uint32_t)>& pixel);

}  // namespace dedovezir::test::png_writer
