// Reads printer command streams back into dot planes, independently of the encoder: each
// format's commands are parsed from their published layout, and anything unexpected is an
// error. The round-trip tests compare what it reads with the picture that was encoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printer/printer_encoder.h"

namespace dedovezir::test {

struct ReadPicture {
  uint32_t width = 0;   // dots across as the stream gives them (x * 8 where it counts bytes)
  uint32_t height = 0;  // rows the stream prints, blank strip rows included
  std::vector<uint8_t> first;   // RowBytes(width) bytes per row, top row first
  std::vector<uint8_t> second;  // empty when no command names the second colour
  std::vector<uint32_t> bands;  // rows of each command (band, strip or definition)
  std::vector<uint8_t> colors;  // the colour code of every plane command, in order
  std::string error;            // empty when the stream parsed
};

ReadPicture ReadStream(printer::Format format, const std::vector<uint8_t>& bytes);

// The picture `read` cut to width x height; an error when it has dots outside that area.
ReadPicture CropTo(const ReadPicture& read, uint32_t width, uint32_t height);

}  // namespace dedovezir::test
