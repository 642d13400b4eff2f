#include "png/png_bitmap.h"

#include <spng.h>

#include <new>
#include <utility>

#include "bitmap/rgb_bitmap.h"

namespace dedovezir::png {
namespace {

// Ancillary chunks (text, profiles) are kept in memory by the decoder; a file may not make it
// hold more than this, for one chunk or for all of them. Image data is not counted.
constexpr size_t kChunkLimit = size_t{64} << 20;

PngBitmap Failed(Failure failure, std::string reason) {
  PngBitmap result;
  result.failure = failure;
  result.reason = std::move(reason);
  return result;
}

PngBitmap Broken(int rc) { return Failed(Failure::kBroken, spng_strerror(rc)); }

class Decoder {
 public:
  Decoder() : ctx_(spng_ctx_new(0)) {}
  ~Decoder() {
    if (ctx_ != nullptr) spng_ctx_free(ctx_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  spng_ctx* ctx() const { return ctx_; }

 private:
  spng_ctx* ctx_;
};

// Sets the decoder's input with `attach` and reads up to the header.
template <typename Attach>
PngBitmap ReadHeader(const Decoder& decoder, Attach attach) {
  if (decoder.ctx() == nullptr) return Failed(Failure::kMemory, "no memory for the PNG decoder");
  if (const int rc = spng_set_chunk_limits(decoder.ctx(), kChunkLimit, kChunkLimit); rc != 0) {
    return Broken(rc);
  }
  if (const int rc = attach(decoder.ctx()); rc != 0) return Broken(rc);
  spng_ihdr ihdr{};
  if (const int rc = spng_get_ihdr(decoder.ctx(), &ihdr); rc != 0) return Broken(rc);
  // The decoder itself refuses a zero size and one beyond 2^31 - 1.
  if (ihdr.width == 0 || ihdr.width > INT32_MAX) return Broken(SPNG_EWIDTH);
  if (ihdr.height == 0 || ihdr.height > INT32_MAX) return Broken(SPNG_EHEIGHT);
  PngBitmap header;
  header.width = ihdr.width;
  header.height = ihdr.height;
  return header;
}

template <typename Attach>
PngBitmap Decode(Attach attach) {
  const Decoder decoder;
  PngBitmap result = ReadHeader(decoder, attach);
  if (!result) return result;
  const uint32_t fileSize = Rgb24FileSize(result.width, result.height);
  if (fileSize == 0) {
    result.failure = Failure::kTooLarge;
    result.reason = "too large for a bitmap";
    return result;
  }
  try {
    size_t rgbaBytes = 0;
    if (const int rc = spng_decoded_image_size(decoder.ctx(), SPNG_FMT_RGBA8, &rgbaBytes);
        rc != 0) {
      return Broken(rc);
    }
    std::vector<uint8_t> rgba(rgbaBytes);
    if (const int rc = spng_decode_image(decoder.ctx(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8,
                                         SPNG_DECODE_TRNS);
        rc != 0) {
      return Broken(rc);
    }
    result.file.resize(fileSize);
    WriteRgb24File(result.width, result.height, rgba.data(), size_t{result.width} * 4, 4,
                   result.file.data());
  } catch (const std::bad_alloc&) {
    result.file.clear();
    result.failure = Failure::kMemory;
    result.reason = "not enough memory to decode it";
  }
  return result;
}

}  // namespace

namespace {

auto FromFile(std::FILE* file) {
  return [file](spng_ctx* ctx) { return spng_set_png_file(ctx, file); };
}

auto FromBytes(std::span<const uint8_t> bytes) {
  return [bytes](spng_ctx* ctx) { return spng_set_png_buffer(ctx, bytes.data(), bytes.size()); };
}

}  // namespace

PngBitmap DecodePng(std::FILE* file) { return Decode(FromFile(file)); }

PngBitmap DecodePng(std::span<const uint8_t> bytes) { return Decode(FromBytes(bytes)); }

PngBitmap ReadPngHeader(std::FILE* file) { return ReadHeader(Decoder(), FromFile(file)); }

PngBitmap ReadPngHeader(std::span<const uint8_t> bytes) {
  return ReadHeader(Decoder(), FromBytes(bytes));
}

}  // namespace dedovezir::png
