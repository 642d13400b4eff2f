// A small PNG writer for tests, independent of the decoder under test: stored (uncompressed)
// deflate blocks, filter type 0 on every row.
#pragma once

#include <cstdint>
#include <vector>

#include "support/bmp_builder.h"

namespace dedovezir::test {

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
void PutBe32(Bytes& out, uint32_t v);
// Appends a chunk: length, type, data, CRC.
void AppendChunk(Bytes& png, const char* type, const Bytes& data);
// A zlib stream of stored blocks holding `raw`.
Bytes ZlibStored(const Bytes& raw);

// An 8-bit RGBA PNG of width x height pixels, `rgba` holding them row by row, top row first.
Bytes MakeRgbaPng(uint32_t width, uint32_t height, const Bytes& rgba);

}  // namespace dedovezir::test
