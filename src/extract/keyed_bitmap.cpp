#include "extract/keyed_bitmap.h"

#include <algorithm>
#include <cstring>

#include "bitmap/bitmap_format.h"

namespace dedovezir {
namespace {

constexpr uint32_t kEntryBytes = 4;
constexpr uint32_t kWhite = 0xFF;

// A key colour 0x00BBGGRR as its colour table entry: blue, green, red, then 0xFF. The top
// byte of the value plays no part.
void WriteKeyEntry(uint8_t* entry, uint32_t color) {
  entry[0] = static_cast<uint8_t>(color >> 16);
  entry[1] = static_cast<uint8_t>(color >> 8);
  entry[2] = static_cast<uint8_t>(color);
  entry[3] = kWhite;
}

// Exact match of a stored blue, green, red pixel with the first three bytes of an entry.
bool Matches(const uint8_t* pixel, const uint8_t* entry) {
  return pixel[0] == entry[0] && pixel[1] == entry[1] && pixel[2] == entry[2];
}

}  // namespace

BlockResult BuildKeyedBitmap(const KeyedForm& form, const uint8_t* image) {
  // The export has checked these; an encoder called otherwise must still not write wild.
  if (image == nullptr || form.colors == nullptr || form.width <= 0 || form.height <= 0) {
    return Status::ParamError;
  }
  const bool oneBit = form.oneBit;
  const uint64_t width = static_cast<uint32_t>(form.width);
  const uint64_t height = static_cast<uint32_t>(form.height);
  const uint64_t stride = oneBit ? bmp::Stride1(width) : bmp::Stride8(width);
  const uint32_t tableBytes = (oneBit ? 2u : 256u) * kEntryBytes;
  const uint64_t sizeImage = stride * height;
  const uint64_t total = bmp::kHeadersSize + tableBytes + sizeImage;

  platform::OwnedBlock block = platform::OwnedBlock::Allocate(total);
  if (!block || block.Lock() == nullptr) return Status::MemoryError;
  uint8_t* out = block.data();

  // Allocate refuses anything beyond 32 bits, so the sizes below fit their fields.
  std::memcpy(out, image, bmp::kHeadersSize);
  bmp::WriteU32(out + bmp::kBfSize, static_cast<uint32_t>(total));
  bmp::WriteU32(out + bmp::kBfOffBits, bmp::kHeadersSize + tableBytes);
  bmp::WriteU16(out + bmp::kBiBitCount, oneBit ? 1 : 8);
  bmp::WriteU32(out + bmp::kBiSizeImage, static_cast<uint32_t>(sizeImage));

  uint8_t* table = out + bmp::kColorTable;
  std::memset(table, kWhite, tableBytes);
  WriteKeyEntry(table, form.colors[0]);
  // With one colour promised, colors[1] may not exist: entry 1 then stays white, and so do
  // the unmatched pixels that get index 1.
  const bool secondKey = !oneBit && form.colorCount >= 2;
  if (secondKey) WriteKeyEntry(table + kEntryBytes, form.colors[1]);
  const uint8_t* key0 = table;
  const uint8_t* key1 = table + kEntryBytes;
  const uint8_t otherIndex = static_cast<uint8_t>(form.colorCount);

  const int32_t sourceWidth = bmp::ReadI32(image + bmp::kBiWidth);
  const int32_t sourceHeight = bmp::ReadI32(image + bmp::kBiHeight);
  const uint64_t sourceStride = bmp::Stride24(static_cast<uint32_t>(std::max(sourceWidth, 0)));
  const uint8_t* sourceRows = image + bmp::ReadU32(image + bmp::kBfOffBits);
  // The command hands over an image of exactly the target size; never walk beyond either.
  const uint64_t columns = std::min<uint64_t>(width, static_cast<uint32_t>(std::max(sourceWidth, 0)));
  const uint64_t rows = std::min<uint64_t>(height, static_cast<uint32_t>(std::max(sourceHeight, 0)));

  uint8_t* pixels = table + tableBytes;
  for (uint64_t y = 0; y < rows; ++y) {
    const uint8_t* source = sourceRows + y * sourceStride;
    uint8_t* target = pixels + y * stride;
    for (uint64_t x = 0; x < columns; ++x, source += 3) {
      if (oneBit) {
        if (!Matches(source, key0)) target[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
      } else if (Matches(source, key0)) {
        target[x] = 0;
      } else if (secondKey && Matches(source, key1)) {
        target[x] = 1;
      } else {
        target[x] = otherIndex;
      }
    }
  }

  block.Unlock();
  return block;
}

}  // namespace dedovezir
