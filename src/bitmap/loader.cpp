/*
 * Turns a bitmap file into a 24-bit block with bottom-up rows, or reports only its size. Loading
 * reads the whole file, checks the header, then either hands back the file's own block or decodes
 * into a new one. The probes run the same header check without decoding, so a refusal added to
 * CheckHeader affects loading and probing alike.
 */
#include "bitmap/loader.h"

#include "bitmap/bitmap_format.h"
#include "bitmap/decoders.h"
#include "bitmap/source_rows.h"
#include "bitmap/whole_file.h"

namespace dedovezir {
namespace {

using platform::OwnedBlock;

bool AcceptedInfoHeaderSize(uint32_t biSize) {
  // The later header versions only add fields after the classic 40 bytes.
  return biSize == 40 || biSize == 52 || biSize == 56 || biSize == 108 || biSize == 124;
}

bool IsRunLength(uint32_t bits, uint32_t compression) {
  return (bits == 8 && compression == bmp::BI_RLE8) || (bits == 4 && compression == bmp::BI_RLE4);
}

// Compressions whose rows are stored plainly, one row per stride.
bool HasPlainRows(uint32_t bits, uint32_t compression) {
  if (compression == bmp::BI_RGB) return true;
  return (bits == 16 || bits == 32) && compression == bmp::BI_BITFIELDS;
}

uint64_t SourceStride(uint32_t bits, uint64_t width) {
  switch (bits) {
    case 1: return bmp::Stride1(width);
    case 4: return bmp::Stride4(width);
    case 8: return bmp::Stride8(width);
    case 16: return bmp::Stride16(width);
    case 24: return bmp::Stride24(width);
    default: return bmp::Stride32(width);
  }
}

// A null result is also how CheckHeader tells an unsupported depth, so a new depth needs a case
// here and in SourceStride.
Rgb24Decoder DecoderFor(uint32_t bits) {
  switch (bits) {
    case 1: return DecodePalette1;
    case 4: return DecodePalette4;
    case 8: return DecodePalette8;
    case 16: return DecodeMasks16;
    case 24: return DecodeRgb24;
    case 32: return DecodeMasks32;
    default: return nullptr;
  }
}

// The header refusals, made before any block is allocated: Success when the header can be
// decoded from, with `source` filled in.
Status CheckHeader(const uint8_t* file, uint32_t fileSize, DecoderSource& source,
                    uint32_t& bits) {
  if (fileSize < bmp::kHeadersSize) return Status::FormatError;
  bits = bmp::ReadU16(file + bmp::kBiBitCount);
  if (DecoderFor(bits) == nullptr) return Status::FormatError;
  const uint32_t biSize = bmp::ReadU32(file + bmp::kBiSize);
  const uint32_t offBits = bmp::ReadU32(file + bmp::kBfOffBits);
  const int32_t biWidth = bmp::ReadI32(file + bmp::kBiWidth);
  const int32_t biHeight = bmp::ReadI32(file + bmp::kBiHeight);
  const uint32_t compression = bmp::ReadU32(file + bmp::kBiCompression);
  if (biWidth <= 0 || biHeight == 0 || biHeight == INT32_MIN) return Status::FormatError;
  if (!AcceptedInfoHeaderSize(biSize)) return Status::FormatError;
  // The accepted sizes end at 124, so this sum cannot wrap. Rows may start right at the header's
  // end, 54 for a 40-byte header, but not inside it.
  if (offBits < bmp::kFileHeaderSize + biSize) return Status::FormatError;
  const bool topDown = biHeight < 0;
  if (topDown && IsRunLength(bits, compression)) return Status::FormatError;
  if (bits == 24 && compression != bmp::BI_RGB) return Status::FormatError;

  const uint32_t width = static_cast<uint32_t>(biWidth);
  // Negated as unsigned: a stored -2 is 0xFFFFFFFE, and 0 minus that is 2.
  const uint32_t height = topDown ? 0u - static_cast<uint32_t>(biHeight)
                                  : static_cast<uint32_t>(biHeight);
  if (HasPlainRows(bits, compression)) {
    const uint64_t needed = PlainRowBytes(bits, width, height, SourceStride(bits, width));
    // The first test keeps the subtraction from wrapping below zero.
    if (offBits > fileSize || needed > fileSize - offBits) return Status::FormatError;
    if (compression == bmp::BI_BITFIELDS && fileSize < bmp::kColorMasks + 12) {
      return Status::FormatError;
    }
  }
  source.file = file;
  source.fileSize = fileSize;
  source.colorTableOffset = bmp::kFileHeaderSize + biSize;
  // Run-length files skip the range test above, so the offset is clamped; one past the end leaves
  // the decoder an empty stream.
  source.pixelOffset = offBits < fileSize ? offBits : fileSize;
  source.width = biWidth;
  source.height = static_cast<int32_t>(height);
  source.topDown = topDown;
  source.compression = compression;
  return Status::Success;
}

// A 24-bit file that already has the built layout is used in its own block.
bool CanPassThrough(const DecoderSource& source) {
  const uint8_t* file = source.file;
  if (bmp::ReadU32(file + bmp::kBiSize) != bmp::kInfoHeaderSize) return false;
  if (bmp::ReadU32(file + bmp::kBfOffBits) != bmp::kHeadersSize) return false;
  if (source.topDown || source.compression != bmp::BI_RGB) return false;
  // The stride is 64-bit, which makes the product 64-bit too. The last row must be whole, padding
  // included: 3 x 2 pixels need 54 + 12 * 2 = 78 bytes.
  const uint64_t rows = bmp::Stride24(static_cast<uint32_t>(source.width)) *
                        static_cast<uint32_t>(source.height);
  return source.fileSize >= bmp::kHeadersSize + rows;
}

// The size CheckHeader finds, or its refusal.
SourceHeader HeaderOf(const uint8_t* file, uint32_t fileSize) {
  DecoderSource source{};
  uint32_t bits = 0;
  const Status checked = CheckHeader(file, fileSize, source, bits);
  if (checked != Status::Success) return {checked, 0, 0};
  return {Status::Success, source.width, source.height};
}

}  // namespace

BlockResult LoadRgb24Image(const PathChar* path) {
  // Tested first, so a path with another extension is refused without opening the file.
  if (!HasBitmapExtension(path)) return Status::SourceError;
  BlockResult read = ReadWholeFile(path);
  if (!read) return read.status();
  return DecodeRgb24Image(read.Take());
}

// Takes over the file's block and on success returns either that block or a new one, unlocked in
// both cases.
BlockResult DecodeRgb24Image(OwnedBlock file) {
  if (file.Lock() == nullptr) return Status::MemoryError;

  DecoderSource source{};
  uint32_t bits = 0;
  const Status header = CheckHeader(file.data(), file.size(), source, bits);
  if (header != Status::Success) return header;
  if (bits == 24 && CanPassThrough(source)) {
    file.Unlock();
    return file;
  }

  const uint64_t stride = bmp::Stride24(static_cast<uint32_t>(source.width));
  OwnedBlock image =
      OwnedBlock::Allocate(bmp::kHeadersSize + stride * static_cast<uint32_t>(source.height));
  if (!image || image.Lock() == nullptr) return Status::MemoryError;
  bmp::WriteBuilt24Header(image.data(), file.data(), source.width, source.height);

  const bool paletteDepth = bits <= 8;
  // Compares the stored offset, since source.pixelOffset may have been clamped. Equality means the
  // rows begin where the colour table would, leaving no room for one.
  const bool missingColorTable =
      paletteDepth && bmp::ReadU32(file.data() + bmp::kBfOffBits) == source.colorTableOffset;
  const DecoderTarget target{image.data() + bmp::kHeadersSize, source.width, source.height,
                             static_cast<size_t>(stride)};
  const bool decoded = !missingColorTable && DecoderFor(bits)(source, target);
  // Released only now: source.file points into this block, and the header and offset reads above
  // use it too.
  file.Reset();
  image.Unlock();
  if (!decoded) return Status::FormatError;
  return image;
}

SourceHeader ProbeSource(const PathChar* path) {
  if (!HasBitmapExtension(path)) return {Status::SourceError, 0, 0};
  // The header refusals read nothing past the headers; the file size stands for the rest.
  uint8_t header[bmp::kHeadersSize] = {};
  uint32_t fileSize = 0;
  const Status read = ReadFileStart(path, header, sizeof header, fileSize);
  if (read != Status::Success) return {read, 0, 0};
  // Only 54 bytes are in the buffer while fileSize stands for the whole file, so CheckHeader must
  // read no field past them; the masks at 54 are left to the decoder.
  return HeaderOf(header, fileSize);
}

SourceHeader ProbeSourceBytes(std::span<const uint8_t> file) {
  // A block holds at most 32-bit sizes; a larger file is never loaded whole.
  if (file.size() > UINT32_MAX) return {Status::MemoryError, 0, 0};
  // The cast is exact after the test above. An empty span fails the length check before its
  // pointer is read.
  return HeaderOf(file.data(), static_cast<uint32_t>(file.size()));
}

}  // namespace dedovezir
