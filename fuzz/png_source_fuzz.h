// One fuzz input as a PNG source (fuzz_png_source): the bytes, their chunks' CRCs made right
// (SourceBytes in host_fuzz.h), through host::OpenSource with a limit of about four million
// pixels, so that a header that claims more is refused before anything is decoded.
//
// The source is refused as the format's header probe refuses it, refused (FormatError) when
// the probe finds more pixels than the limit, and otherwise refused in words (FormatError,
// MemoryError) or opened. An opened source is a PNG of the header's own size, and its picture
// a classic bottom-up 24-bit bitmap file of that size with its length in its header and zero
// row padding; a resize of it to 16 x 16 gives such a file too. No block is left behind.
// Inputs without the PNG signature are another target's work and are passed over, and so is
// every input in a build without the PNG reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "api/validation.h"
#include "bitmap/bitmap_format.h"
#include "host/jobs.h"
#include "host/source_formats.h"
#include "host_fuzz.h"

namespace dedovezir::fuzz {

constexpr int64_t kPngMaxPixels = int64_t{1} << 22;

// A classic bottom-up 24-bit bitmap file of `size`: no colour table, its length in bfSize,
// the padding bytes of every row zero.
inline void RequireRgb24File(std::span<const uint8_t> file, const host::PictureSize& size) {
  const uint64_t width = static_cast<uint32_t>(size.width);
  const uint64_t height = static_cast<uint32_t>(size.height);
  const uint64_t stride = bmp::Stride24(width);
  Require(file.size() == bmp::kHeadersSize + stride * height,
          "a 24-bit bitmap's length is not that of its size");
  const uint8_t* p = file.data();
  Require(p[0] == 'B' && p[1] == 'M', "a 24-bit bitmap without its signature");
  Require(bmp::ReadU32(p + bmp::kBfSize) == file.size(), "a 24-bit bitmap's bfSize");
  Require(bmp::ReadU32(p + bmp::kBfOffBits) == bmp::kHeadersSize &&
              bmp::ReadU32(p + bmp::kBiSize) == bmp::kInfoHeaderSize,
          "a 24-bit bitmap's headers are not the classic ones");
  Require(bmp::ReadI32(p + bmp::kBiWidth) == size.width &&
              bmp::ReadI32(p + bmp::kBiHeight) == size.height,
          "a 24-bit bitmap is not of the picture's size");
  Require(bmp::ReadU16(p + bmp::kBiPlanes) == 1 && bmp::ReadU16(p + bmp::kBiBitCount) == 24 &&
              bmp::ReadU32(p + bmp::kBiCompression) == bmp::BI_RGB,
          "a 24-bit bitmap's planes, depth or compression");
  for (uint64_t y = 0; y < height; ++y) {
    const uint8_t* row = p + bmp::kHeadersSize + y * stride;
    for (uint64_t x = 3 * width; x < stride; ++x) {
      Require(row[x] == 0, "a 24-bit bitmap's row padding is not zero");
    }
  }
}

inline void CheckPngSourceInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const host::SourceFormat* png = FormatNamed("PNG");
  if (png == nullptr || !HasPngSignature(input)) return;
  const std::vector<uint8_t> file = SourceBytes(input);
  const BlockBalance balance;
  {
    const host::Result<host::PictureSize> probed = png->probe(file, "the source");
    host::Result<host::Source> source = host::OpenSource(file, RulesWithLimit(kPngMaxPixels));
    if (!probed) {
      Require(!source && source.status() == probed.status(),
              "OpenSource and the PNG probe disagree on a header");
    } else if (Pixels(*probed) > static_cast<uint64_t>(kPngMaxPixels)) {
      Require(!source && source.status() == Status::FormatError,
              "the pixel guard let a larger picture through");
    }
    if (!source) {
      RequireFailure(source.failure(), {Status::FormatError, Status::MemoryError},
                     "a PNG source refused with a status OpenSource does not give");
    } else {
      Require(source->format == png, "a PNG file opened as another format");
      // The decoder reads the header chunk first, so an opened file has it at byte 8.
      Require(file.size() >= 24, "a PNG source opened from fewer bytes than its header");
      Require(Be32(&file[16]) == static_cast<uint32_t>(source->size.width) &&
                  Be32(&file[20]) == static_cast<uint32_t>(source->size.height),
              "a PNG source's size is not its header's");
      RequireRgb24File(BytesOf(source->bitmap), source->size);
      LogoImgParam param{};
      param.width = 16;
      param.height = 16;
      const host::Result<host::Output> resized =
          host::RunJob(Command::Resize, std::move(*source), param);
      if (resized) {
        RequireRgb24File(resized->bytes(), {16, 16});
      } else {
        RequireFailure(resized.failure(), {Status::MemoryError},
                       "the resize of an opened PNG source failed");
      }
    }
  }
  balance.Require();
}

}  // namespace dedovezir::fuzz
