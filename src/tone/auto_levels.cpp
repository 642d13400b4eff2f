#include "tone/auto_levels.h"

namespace dedovezir {

// The mapping depends only on the byte value and its channel's range, so each channel is
// tabulated once and the pixels go through the tables.
void BuildLevelsTable(uint8_t minimum, uint8_t maximum, uint8_t table[256]) {
  if (maximum == minimum) {
    // One value over the whole image: no range to stretch, so every byte keeps its value.
    for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(v);
    return;
  }
  // The division in double, rounded once to single; each product rounded to single.
  const float scale = static_cast<float>(255.0 / static_cast<double>(maximum - minimum));
  for (int v = 0; v < 256; ++v) {
    if (v == 0 || v == 255) {
      table[v] = static_cast<uint8_t>(v);
      continue;
    }
    const float f = static_cast<float>(v - minimum) * scale;
    if (f > 255.0f) {
      table[v] = 255;
    } else if (f < 0.0f) {
      table[v] = 0;
    } else {
      table[v] = static_cast<uint8_t>(f);  // truncation toward zero
    }
  }
}

ChannelRange ScanChannelRange(const uint8_t* pixels, int32_t width, int32_t height,
                              size_t stride) {
  ChannelRange range = {{255, 255, 255}, {0, 0, 0}};
  if (width <= 0 || height <= 0) return range;
  const size_t rowBytes = 3 * static_cast<size_t>(width);
  // 48 bytes are 16 whole pixels, so byte j of every chunk belongs to channel j % 3: the
  // per-position minima and maxima run without regard to channels (and vectorise), and
  // are folded into the channels at the end.
  constexpr size_t kChunk = 48;
  uint8_t low[kChunk];
  uint8_t high[kChunk];
  for (size_t j = 0; j < kChunk; ++j) {
    low[j] = 255;
    high[j] = 0;
  }
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    size_t x = 0;
    for (; x + kChunk <= rowBytes; x += kChunk) {
      for (size_t j = 0; j < kChunk; ++j) {
        const uint8_t v = row[x + j];
        low[j] = v < low[j] ? v : low[j];
        high[j] = v > high[j] ? v : high[j];
      }
    }
    // The rest of the row is whole pixels too, so its byte j also has channel j % 3.
    for (size_t j = 0; x + j < rowBytes; ++j) {
      const uint8_t v = row[x + j];
      low[j] = v < low[j] ? v : low[j];
      high[j] = v > high[j] ? v : high[j];
    }
  }
  for (size_t j = 0; j < kChunk; ++j) {
    const size_t c = j % 3;
    if (low[j] < range.minimum[c]) range.minimum[c] = low[j];
    if (high[j] > range.maximum[c]) range.maximum[c] = high[j];
  }
  return range;
}

void AutoLevels(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                size_t stride) {
  if (width <= 0 || height <= 0) return;
  const size_t rowBytes = 3 * static_cast<size_t>(width);

  const ChannelRange range = ScanChannelRange(source, width, height, stride);
  uint8_t tables[3][256];
  for (size_t c = 0; c < 3; ++c) BuildLevelsTable(range.minimum[c], range.maximum[c], tables[c]);

  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = source + static_cast<size_t>(y) * stride;
    uint8_t* out = destination + static_cast<size_t>(y) * stride;
    for (size_t x = 0; x < rowBytes; x += 3) {
      out[x] = tables[0][in[x]];
      out[x + 1] = tables[1][in[x + 1]];
      out[x + 2] = tables[2][in[x + 2]];
    }
  }
}

}  // namespace dedovezir
