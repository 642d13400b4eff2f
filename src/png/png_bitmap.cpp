#include "png/png_bitmap.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "bitmap/rgb_bitmap.h"

namespace dedovezir::png {
namespace {

// Ancillary chunks (text, profiles) are kept in memory by the decoder; a file may not make it
// hold more than this, for one chunk or for all of them. Image data is not counted.
constexpr size_t kChunkLimit = size_t{64} << 20;

// The file's first bytes: the signature (8), then the IHDR chunk's length (4), type (4),
// width (4) and height (4). The decoder takes no other chunk first.
constexpr size_t kStartBytes = 24;
constexpr size_t kChunkType = 12;
constexpr size_t kWidth = 16;
constexpr size_t kHeight = 20;

uint32_t ReadBe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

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

// Where the decoder reads the file from (its bytes, or a file open at its first byte), and the
// first bytes it has read, so that a header the decoder refuses for its size can still be
// weighed. It lives as long as the decoder that reads from it.
class Input {
 public:
  explicit Input(std::span<const uint8_t> bytes) : bytes_(bytes) {
    Keep(bytes.data(), std::min(bytes.size(), kStartBytes));
  }
  explicit Input(std::FILE* file) : file_(file) {}
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  int Attach(spng_ctx* ctx) {
    if (file_ == nullptr) return spng_set_png_buffer(ctx, bytes_.data(), bytes_.size());
    return spng_set_png_stream(ctx, &Input::ReadFile, this);
  }

  // The width and height the IHDR chunk at the file's start gives, when the decoder has read
  // them and each is 1 to 2^31 - 1.
  std::optional<std::pair<uint32_t, uint32_t>> HeaderSize() const {
    if (kept_ < kStartBytes || std::memcmp(start_ + kChunkType, "IHDR", 4) != 0) {
      return std::nullopt;
    }
    const uint32_t width = ReadBe32(start_ + kWidth);
    const uint32_t height = ReadBe32(start_ + kHeight);
    if (width == 0 || width > INT32_MAX || height == 0 || height > INT32_MAX) return std::nullopt;
    return std::pair{width, height};
  }

 private:
  void Keep(const uint8_t* data, size_t length) {
    const size_t n = std::min(length, kStartBytes - kept_);
    if (n != 0) std::memcpy(start_ + kept_, data, n);
    kept_ += n;
  }

  // As the decoder's own file reader, keeping the first bytes.
  static int ReadFile(spng_ctx*, void* user, void* dest, size_t length) {
    Input& input = *static_cast<Input*>(user);
    if (std::fread(dest, length, 1, input.file_) != 1) {
      return std::feof(input.file_) ? SPNG_IO_EOF : SPNG_IO_ERROR;
    }
    input.Keep(static_cast<const uint8_t*>(dest), length);
    return 0;
  }

  std::span<const uint8_t> bytes_;
  std::FILE* file_ = nullptr;
  uint8_t start_[kStartBytes] = {};
  size_t kept_ = 0;
};

// Attaches `input` to the decoder and reads up to the header.
PngBitmap ReadHeader(const Decoder& decoder, Input& input) {
  if (decoder.ctx() == nullptr) return Failed(Failure::kMemory, "no memory for the PNG decoder");
  if (const int rc = spng_set_chunk_limits(decoder.ctx(), kChunkLimit, kChunkLimit); rc != 0) {
    return Broken(rc);
  }
  if (const int rc = input.Attach(decoder.ctx()); rc != 0) return Broken(rc);
  spng_ihdr ihdr{};
  if (const int rc = spng_get_ihdr(decoder.ctx(), &ihdr); rc != 0) {
    // The decoder checks the header's fields, then refuses rows whose bytes overflow its
    // sizes: an intact header all the same, whose size the pixel guard weighs.
    const std::optional<std::pair<uint32_t, uint32_t>> size = input.HeaderSize();
    if (rc != SPNG_EOVERFLOW || !size) return Broken(rc);
    PngBitmap header = Failed(Failure::kRowsTooLong, "rows too long for the decoder");
    header.width = size->first;
    header.height = size->second;
    return header;
  }
  // The decoder itself refuses a zero size and one beyond 2^31 - 1.
  if (ihdr.width == 0 || ihdr.width > INT32_MAX) return Broken(SPNG_EWIDTH);
  if (ihdr.height == 0 || ihdr.height > INT32_MAX) return Broken(SPNG_EHEIGHT);
  PngBitmap header;
  header.width = ihdr.width;
  header.height = ihdr.height;
  return header;
}

PngBitmap Decode(Input& input) {
  const Decoder decoder;
  PngBitmap result = ReadHeader(decoder, input);
  if (!result && result.failure != Failure::kRowsTooLong) return result;
  const uint32_t fileSize = Rgb24FileSize(result.width, result.height);
  // A bitmap too large for 32-bit sizes is refused as such, whatever the decoder takes.
  if (fileSize == 0) {
    result.failure = Failure::kTooLarge;
    result.reason = "too large for a bitmap";
    return result;
  }
  if (!result) return result;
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

PngBitmap DecodePng(std::FILE* file) {
  Input input(file);
  return Decode(input);
}

PngBitmap DecodePng(std::span<const uint8_t> bytes) {
  Input input(bytes);
  return Decode(input);
}

PngBitmap ReadPngHeader(std::FILE* file) {
  Input input(file);
  return ReadHeader(Decoder(), input);
}

PngBitmap ReadPngHeader(std::span<const uint8_t> bytes) {
  Input input(bytes);
  return ReadHeader(Decoder(), input);
}

}  // namespace dedovezir::png
