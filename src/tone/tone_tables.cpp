#include "tone/tone_tables.h"

#include "tone/auto_levels.h"
#include "tone/brightness_curve.h"

namespace dedovezir {

void BuildToneTables(int32_t level, const uint8_t* pixels, int32_t width, int32_t height,
                     size_t stride, ToneTables& tables) {
  uint8_t curve[256];
  BuildBrightnessCurveTable(level, curve);
  // The curve never decreases, so the curved image's extremes are the curve of the source's:
  // auto-levels can be set up from the source before any byte is curved.
  const ChannelRange range = ScanChannelRange(pixels, width, height, stride);
  for (int c = 0; c < 3; ++c) {
    uint8_t levels[256];
    BuildLevelsTable(curve[range.minimum[c]], curve[range.maximum[c]], levels);
    for (int v = 0; v < 256; ++v) tables.channel[c][v] = levels[curve[v]];
  }
}

void ApplyToneTables(const ToneTables& tables, int32_t width, int32_t height, size_t stride,
                     uint8_t* pixels) {
  if (width <= 0 || height <= 0) return;
  const uint8_t* blue = tables.channel[0];
  const uint8_t* green = tables.channel[1];
  const uint8_t* red = tables.channel[2];
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = pixels + static_cast<size_t>(y) * stride;
    uint8_t* const end = p + 3 * static_cast<size_t>(width);
    for (; p != end; p += 3) {
      p[0] = blue[p[0]];
      p[1] = green[p[1]];
      p[2] = red[p[2]];
    }
  }
}

}  // namespace dedovezir
