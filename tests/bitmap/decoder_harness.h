// Runs one decoder on a file built in memory, the way the loader calls it, with the file and
// the pixel area in buffers of exactly their own size (so the sanitizers see any stray access).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/decoders.h"
#include "support/bmp_builder.h"

namespace dedovezir::test {

struct DecodeRun {
  bool filled = false;
  int32_t width = 0;
  int32_t height = 0;
  size_t stride = 0;  // 24-bit stride
  Bytes rows;         // stride x height, zero before the call

  Rgb At(int32_t x, int32_t y) const {
    const size_t at = static_cast<size_t>(y) * stride + 3 * static_cast<size_t>(x);
    return {rows.at(at), rows.at(at + 1), rows.at(at + 2)};
  }
  bool AllZero() const {
    return std::all_of(rows.begin(), rows.end(), [](uint8_t b) { return b == 0; });
  }
};

// The source fields as the loader passes them (biSize 14 + colour table offset, |biHeight|,
// bfOffBits held at the file's end).
inline DecoderSource SourceOf(const Bytes& file) {
  DecoderSource source{};
  source.file = file.data();
  source.fileSize = static_cast<uint32_t>(file.size());
  source.colorTableOffset = 14 + U32At(file, 14);
  source.pixelOffset = std::min(U32At(file, 10), source.fileSize);
  source.width = I32At(file, 18);
  const int32_t height = I32At(file, 22);
  source.topDown = height < 0;
  source.height = height < 0 ? -height : height;
  source.compression = U32At(file, 30);
  return source;
}

inline DecodeRun RunDecoder(Rgb24Decoder decoder, const Bytes& file) {
  const DecoderSource source = SourceOf(file);
  DecodeRun run;
  run.width = source.width;
  run.height = source.height;
  run.stride = (3 * static_cast<size_t>(source.width) + 3) & ~size_t{3};
  run.rows.assign(run.stride * static_cast<size_t>(source.height), 0);
  const DecoderTarget target{run.rows.data(), run.width, run.height, run.stride};
  run.filled = decoder(source, target);
  return run;
}

// 256 distinct colour table entries, none black: entry i is (i, 255 - i, i ^ 0x5A) with a
// reserved byte that must never reach the image.
inline std::vector<Rgb> DistinctPalette(size_t count = 256) {
  std::vector<Rgb> entries;
  for (size_t i = 0; i < count; ++i) {
    const auto v = static_cast<uint8_t>(i);
    entries.push_back({v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v ^ 0x5A)});
  }
  return entries;
}

inline Bytes TableWithReserved(const std::vector<Rgb>& entries, uint8_t reserved) {
  Bytes table = ColorTable(entries);
  for (size_t i = 3; i < table.size(); i += 4) table[i] = reserved;
  return table;
}

// A depth and a compression as a short test name, e.g. "Bits8Rle4".
inline std::string DepthAndCompressionName(uint32_t bits, uint32_t compression) {
  static const char* const kNames[] = {"Rgb", "Rle8", "Rle4", "BitFields", "Jpeg", "Png"};
  const std::string name = compression < 6 ? kNames[compression]
                                           : "Compression" + std::to_string(compression);
  return "Bits" + std::to_string(bits) + name;
}

}  // namespace dedovezir::test
