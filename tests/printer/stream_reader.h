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
  // Label languages: the graphic command without the label around it; ZPL: the name it is
  // stored under (~DG), and the label's ^PW and ^LL where it has them.
  bool fragment = false;
  std::string graphicName;
  uint32_t labelWidth = 0;
  uint32_t labelLength = 0;
  // TSPL's SIZE in tenths of a millimetre; CPCL's label height in dots.
  uint32_t sizeTenthsWidth = 0;
  uint32_t sizeTenthsHeight = 0;
  uint32_t cpclHeight = 0;
  // Where the graphic sits: the label languages' position fields (dots from the left edge).
  uint32_t x = 0;
  // The receipt languages' framing around the picture: ESC @ first, ESC a n (ESC/POS
  // justification, -1 without one; back to 0 after the picture unless it was 0), lines fed
  // and the cut after it.
  bool init = false;
  int align = -1;
  uint32_t feed = 0;
  bool cut = false;
  std::string error;            // empty when the stream parsed
};

// `width`: the picture's dots across, for the formats in which a 0 bit prints, whose padding
// bits past it are checked to print nothing (0: not checked).
ReadPicture ReadStream(printer::Format format, const std::vector<uint8_t>& bytes,
                       uint32_t width = 0);

// The picture `read` cut to width x height; an error when it has dots outside that area.
ReadPicture CropTo(const ReadPicture& read, uint32_t width, uint32_t height);

}  // namespace dedovezir::test
