/*
 * Turns bitmap images into planes of one bit per dot, top row first, for the printer encoder. Both
 * converters get size and row position from ReadLayout, which checks that the stored rows lie
 * inside the file, so their pixel loops test no bounds again. They then take zeroed planes and set
 * a bit for each dot that prints. Failures come back as text in the result, with a flag when
 * memory ran out. ColorTableIsTwoColor stands apart: it reads header fields and the colour table
 * and builds no planes.
 */
#include "printer/dot_planes.h"

#include <algorithm>
#include <new>

#include "bitmap/bitmap_format.h"

namespace dedovezir::printer {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kEntryBytes = 4;

// What the helpers read of a bitmap header, with the rows checked to lie inside the file.
struct Layout {
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t stride = 0;
  uint64_t rows = 0;  // file offset of the first stored (bottom) row
};

// The stride function gives the bytes of one stored row for a width, so the same check serves 1-,
// 8- and 24-bit images.
std::optional<Layout> ReadLayout(std::span<const uint8_t> file, uint64_t (*stride)(uint64_t),
                                 uint64_t rowsAt, std::string& error) {
  if (file.size() < bmp::kHeadersSize) {
    error = "the bitmap is shorter than its headers";
    return std::nullopt;
  }
  const int32_t width = bmp::ReadI32(file.data() + bmp::kBiWidth);
  const int32_t height = bmp::ReadI32(file.data() + bmp::kBiHeight);
  // A negative height marks a top-down bitmap. It is refused because the converters flip the rows,
  // taking the bottom one to be stored first.
  if (width <= 0 || height <= 0) {
    error = "the bitmap's size is not a bottom-up width and height above 0";
    return std::nullopt;
  }
  Layout layout{static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                stride(static_cast<uint32_t>(width)), rowsAt};
  // The offset is tested first so that the subtraction cannot wrap. With rows at 54, a stride of
  // 12 and 2 rows, a file of 77 bytes fails, as 24 is more than the 23 left.
  if (layout.rows > file.size() || layout.stride * layout.height > file.size() - layout.rows) {
    error = "the bitmap's rows run past its end";
    return std::nullopt;
  }
  return layout;
}

DotPlanes EmptyPlanes(const Layout& layout, bool twoColor) {
  DotPlanes planes;
  planes.width = layout.width;
  planes.height = layout.height;
  const size_t bytes = static_cast<size_t>(RowBytes(layout.width) * layout.height);
  planes.first.assign(bytes, 0);
  // Without two colours the second plane stays empty, the same state PlanesFromRgb24 restores when
  // it folds two planes into one.
  if (twoColor) planes.second.assign(bytes, 0);
  return planes;
}

// Sets dot (x, y) of a plane; y counts from the top.
void SetDot(std::vector<uint8_t>& plane, uint32_t width, uint64_t x, uint64_t y) {
  // The leftmost dot is the top bit. With rows of 2 bytes, dot (9, 1) is byte 1 * 2 + 1 = 3, mask
  // 0x40.
  plane[y * RowBytes(width) + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
}

// Pixels and table entries store blue first, while the colour has red in its low byte: 0x0000FF
// matches the bytes 00 00 FF.
bool IsColor(const uint8_t* bgr, uint32_t color) {
  return bgr[0] == ((color >> 16) & 0xFF) && bgr[1] == ((color >> 8) & 0xFF) &&
         bgr[2] == (color & 0xFF);
}

// The text must not be empty, since Planes takes an empty error for success.
Planes Failed(std::string error) {
  Planes result;
  result.error = std::move(error);
  return result;
}

Planes OutOfMemory() {
  Planes result = Failed("not enough memory for the dot planes");
  result.outOfMemory = true;
  return result;
}

}  // namespace

Planes PlanesFromLogoBitmap(std::span<const uint8_t> file) {
  // ReadLayout tests this too, but the bit depth is read before that call because it selects the
  // stride.
  if (file.size() < bmp::kHeadersSize) return Failed("the bitmap is shorter than its headers");
  const uint16_t bits = bmp::ReadU16(file.data() + bmp::kBiBitCount);
  if (bits != 1 && bits != 8) return Failed("a logo bitmap has 1 or 8 bits per pixel");
  std::string error;
  const std::optional<Layout> layout =
      ReadLayout(file, bits == 1 ? bmp::Stride1 : bmp::Stride8,
                 bmp::ReadU32(file.data() + bmp::kBfOffBits), error);
  if (!layout) return Failed(error);
  Planes result;
  try {
    result.planes = EmptyPlanes(*layout, bits == 8);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  DotPlanes& planes = result.planes;
  for (uint64_t stored = 0; stored < layout->height; ++stored) {
    const uint8_t* row = file.data() + layout->rows + stored * layout->stride;
    // Flips the row: of 3 rows, stored row 0 is y = 2.
    const uint64_t y = layout->height - 1 - stored;
    for (uint64_t x = 0; x < layout->width; ++x) {
      if (bits == 1) {
        if ((row[x / 8] & (0x80u >> (x % 8))) == 0) SetDot(planes.first, planes.width, x, y);
      } else if (row[x] == 0) {
        SetDot(planes.first, planes.width, x, y);
      } else if (row[x] == 1) {
        SetDot(planes.second, planes.width, x, y);
      }
    }
  }
  return result;
}

Planes PlanesFromRgb24(std::span<const uint8_t> image, std::optional<uint32_t> secondColor,
                       bool twoColor) {
  std::string error;
  const std::optional<Layout> layout = ReadLayout(image, bmp::Stride24, bmp::kHeadersSize, error);
  if (!layout) return Failed(error);
  Planes result;
  try {
    result.planes = EmptyPlanes(*layout, secondColor.has_value());
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  DotPlanes& planes = result.planes;
  bool secondUsed = false;
  bool firstUsed = false;
  for (uint64_t stored = 0; stored < layout->height; ++stored) {
    // Recomputed from the stride for each row, because stored rows can end in padding that
    // stepping by 3 would not skip.
    const uint8_t* pixel = image.data() + layout->rows + stored * layout->stride;
    const uint64_t y = layout->height - 1 - stored;
    for (uint64_t x = 0; x < layout->width; ++x, pixel += 3) {
      if (secondColor && IsColor(pixel, *secondColor)) {
        SetDot(planes.second, planes.width, x, y);
        secondUsed = true;
      } else if (!IsColor(pixel, kWhite)) {
        SetDot(planes.first, planes.width, x, y);
        firstUsed = true;
      }
    }
  }
  // A picture wholly in the second colour sets only secondUsed, so its dots move to the first
  // plane. With twoColor set, the planes stay as they were filled.
  if (!twoColor && !(firstUsed && secondUsed)) {
    // One colour after all: the second colour's dots print in the first plane.
    for (size_t i = 0; i < planes.second.size(); ++i) planes.first[i] |= planes.second[i];
    planes.second.clear();
  }
  return result;
}

bool ColorTableIsTwoColor(std::span<const uint8_t> file, uint32_t color) {
  if (file.size() < bmp::kHeadersSize) return false;
  const uint16_t bits = bmp::ReadU16(file.data() + bmp::kBiBitCount);
  if (bits != 1 && bits != 4 && bits != 8) return false;
  const uint64_t start = uint64_t{bmp::kFileHeaderSize} + bmp::ReadU32(file.data() + bmp::kBiSize);
  // The table ends at the pixel rows or at the end of a shorter file, whichever comes first.
  const uint64_t end = std::min<uint64_t>(bmp::ReadU32(file.data() + bmp::kBfOffBits), file.size());
  const uint32_t clrUsed = bmp::ReadU32(file.data() + bmp::kBiClrUsed);
  uint64_t entries = uint64_t{1} << bits;
  // biClrUsed can only lower the count: at 8 bits, 16 gives 16 entries, while 300 leaves 256.
  if (clrUsed != 0 && clrUsed < entries) entries = clrUsed;
  bool holdsColor = false;
  bool holdsOther = false;
  // An entry counts only if all 4 bytes fit. With start 54 and end 62, entries 0 and 1 are read
  // and entry 2, ending at 66, stops the loop.
  for (uint64_t i = 0; i < entries && start + (i + 1) * kEntryBytes <= end; ++i) {
    const uint8_t* entry = file.data() + start + i * kEntryBytes;
    if (IsColor(entry, color)) {
      holdsColor = true;
    } else if (!IsColor(entry, kWhite)) {
      holdsOther = true;
    }
  }
  return holdsColor && holdsOther;
}

}  // namespace dedovezir::printer
