#include <cstring>

#include "api/commands.h"
#include "bitmap/bitmap_format.h"
#include "bitmap/loader.h"
#include "tone/tone_tables.h"

namespace dedovezir {

// The loaded block itself is the output.
Status MakeBrightened(BlockResult loaded, const LogoImgParam& param, CommandOutput& output) {
  platform::OwnedBlock& image = output.block;
  const Status taken = loaded.TakeLocked(image);
  if (taken != Status::Success) return taken;

  const int32_t width = bmp::ReadI32(image.data() + bmp::kBiWidth);
  const int32_t height = bmp::ReadI32(image.data() + bmp::kBiHeight);
  const uint64_t stride = bmp::Stride24(static_cast<uint32_t>(width));
  const uint64_t pixelBytes = stride * static_cast<uint32_t>(height);
  // The loader hands on only positive sizes whose rows lie inside the block.
  if (width <= 0 || height <= 0 || bmp::kHeadersSize + pixelBytes > image.size()) {
    return Status::FormatError;
  }
  uint8_t* pixels = image.data() + bmp::kHeadersSize;

  // The curve and the levels composed into one table per channel, applied in one pass in
  // the loaded block itself.
  ToneTables tones;
  BuildToneTables(param.brightness, pixels, width, height, static_cast<size_t>(stride), tones);
  ApplyToneTables(tones, width, height, static_cast<size_t>(stride), pixels);
  // The row padding comes out zero, as in every block the library builds.
  const size_t rowBytes = 3 * static_cast<size_t>(width);
  if (stride > rowBytes) {
    for (int32_t y = 0; y < height; ++y) {
      std::memset(pixels + static_cast<size_t>(y) * stride + rowBytes, 0, stride - rowBytes);
    }
  }

  // A 24-bit source is written as its own header says, unless that length would cut off
  // pixel rows or read past the block; then the whole block is written.
  const uint32_t fileSize = bmp::ReadU32(image.data() + bmp::kBfSize);
  output.length =
      (fileSize >= bmp::kHeadersSize + pixelBytes && fileSize <= image.size()) ? fileSize
                                                                                : image.size();
  return Status::Success;
}

}  // namespace dedovezir
