#include "png_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "temp_file.h"
#include "utf8_files.h"

#if defined(DEDOVEZIR_HAVE_SPNG)
#include <spng.h>
#endif

namespace logoimg {

namespace {

// bfSize and biSizeImage are 32-bit fields, and the library takes no larger block either.
constexpr uint64_t kMaxBitmapBytes = UINT32_MAX;
constexpr uint32_t kBitmapHeaderBytes = 54;
// Ancillary chunks (text, profiles) are kept in memory by the decoder; a file may not make it
// hold more than this, for one chunk or for all of them. Image data is not counted.
constexpr size_t kChunkLimit = size_t{64} << 20;

struct Failure {
  int status = 0;
  std::string message;
};

int Report(const Failure& failure) {
  const char* name = failure.status == LOGOIMG_ERR_SOURCE   ? "LOGOIMG_ERR_SOURCE"
                     : failure.status == LOGOIMG_ERR_MEMORY ? "LOGOIMG_ERR_MEMORY"
                                                            : "LOGOIMG_ERR_CREATE";
  std::fprintf(stderr, "logoimg: %s (%s, %d)\n", failure.message.c_str(), name, failure.status);
  return failure.status;
}

class StdioFile {
 public:
  StdioFile() = default;
  ~StdioFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;
  std::FILE* get() const { return file_; }
  void Reset(std::FILE* file) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = file;
  }
  // Closes the file; false when buffered bytes could not be written.
  bool Close() {
    std::FILE* file = file_;
    file_ = nullptr;
    return std::fclose(file) == 0;
  }

 private:
  std::FILE* file_ = nullptr;
};

#if defined(DEDOVEZIR_HAVE_SPNG)

void PutU16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value) {
  PutU16(at, value & 0xFFFF);
  PutU16(at + 2, value >> 16);
}

// A new temporary file for the decoded picture. The ".bmp" ending is what the library's
// loader asks of a source name.
std::optional<Failure> CreateTempBitmap(TempFile& temp, StdioFile& file) {
  std::string error;
  std::FILE* created = CreateTempFile(".bmp", temp, error);
  if (created == nullptr) return Failure{LOGOIMG_ERR_CREATE, error + " for the PNG source"};
  file.Reset(created);
  return std::nullopt;
}

class PngReader {
 public:
  PngReader() = default;
  ~PngReader() {
    if (ctx_ != nullptr) spng_ctx_free(ctx_);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Opens the file and reads up to its header.
  std::optional<Failure> Open(const std::string& path) {
    errno = 0;
    file_.Reset(OpenFile(path, "rb"));
    if (file_.get() == nullptr) {
      return Failure{LOGOIMG_ERR_SOURCE,
                     "cannot read the source '" + path + "': " + std::strerror(errno)};
    }
    ctx_ = spng_ctx_new(0);
    if (ctx_ == nullptr) return Failure{LOGOIMG_ERR_MEMORY, "not enough memory for the PNG decoder"};
    if (const int rc = spng_set_chunk_limits(ctx_, kChunkLimit, kChunkLimit); rc != 0) {
      return Broken(path, rc);
    }
    if (const int rc = spng_set_png_file(ctx_, file_.get()); rc != 0) return Broken(path, rc);
    if (const int rc = spng_get_ihdr(ctx_, &ihdr_); rc != 0) return Broken(path, rc);
    return std::nullopt;
  }

  static Failure Broken(const std::string& path, int rc) {
    return Failure{LOGOIMG_ERR_SOURCE,
                   "the source '" + path + "' is not an intact PNG file (" + spng_strerror(rc) + ")"};
  }

  spng_ctx* ctx() const { return ctx_; }
  const spng_ihdr& ihdr() const { return ihdr_; }

 private:
  // Declared before the context, so the context is freed first.
  StdioFile file_;
  spng_ctx* ctx_ = nullptr;
  spng_ihdr ihdr_{};
};

// Decodes `source` and writes it, over white, as a classic bottom-up 24-bit bitmap into a
// new temporary file. Nothing is created unless the whole PNG decodes.
std::optional<Failure> WritePngAsBitmap(const std::string& source, TempFile& temp) {
  PngReader reader;
  if (auto failure = reader.Open(source)) return failure;
  const uint32_t width = reader.ihdr().width;
  const uint32_t height = reader.ihdr().height;
  const uint64_t stride = (uint64_t{3} * width + 3) & ~uint64_t{3};
  const uint64_t pixelBytes = stride * height;
  if (width > INT32_MAX || height > INT32_MAX || kBitmapHeaderBytes + pixelBytes > kMaxBitmapBytes) {
    return Failure{LOGOIMG_ERR_MEMORY, "the PNG source '" + source + "' (" +
                                           std::to_string(width) + " x " + std::to_string(height) +
                                           ") is too large for a bitmap"};
  }
  size_t rgbaBytes = 0;
  if (const int rc = spng_decoded_image_size(reader.ctx(), SPNG_FMT_RGBA8, &rgbaBytes); rc != 0) {
    return PngReader::Broken(source, rc);
  }
  std::vector<uint8_t> rgba(rgbaBytes);
  // Transparency chunks count too (a palette's alphas, a grey or RGB colour key); gamma is
  // left alone, as the bitmap sources have none.
  if (const int rc = spng_decode_image(reader.ctx(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8,
                                       SPNG_DECODE_TRNS);
      rc != 0) {
    return PngReader::Broken(source, rc);
  }

  StdioFile file;
  if (auto failure = CreateTempBitmap(temp, file)) return failure;
  uint8_t header[kBitmapHeaderBytes] = {};
  header[0] = 'B';                                                  // bfType "BM"
  header[1] = 'M';
  PutU32(header + 2, static_cast<uint32_t>(kBitmapHeaderBytes + pixelBytes));  // bfSize
  PutU32(header + 10, kBitmapHeaderBytes);                          // bfOffBits: no colour table
  PutU32(header + 14, 40);                                          // biSize: classic header
  PutU32(header + 18, width);                                       // biWidth
  PutU32(header + 22, height);                                      // biHeight > 0: bottom-up
  PutU16(header + 26, 1);                                           // biPlanes
  PutU16(header + 28, 24);                                          // biBitCount
  PutU32(header + 34, static_cast<uint32_t>(pixelBytes));           // biSizeImage
  // biCompression (BI_RGB), resolution and colour counts stay 0.
  const auto writeFailure = [&] {
    return Failure{LOGOIMG_ERR_CREATE,
                   "cannot write the temporary file '" + temp.path() + "': " + std::strerror(errno)};
  };
  errno = 0;
  if (std::fwrite(header, 1, sizeof header, file.get()) != sizeof header) return writeFailure();
  std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
  // PNG rows run top to bottom, bitmap rows bottom to top.
  for (uint32_t y = height; y-- > 0;) {
    const uint8_t* in = rgba.data() + static_cast<size_t>(y) * width * 4;
    for (uint32_t x = 0; x < width; ++x, in += 4) {
      row[3 * size_t{x}] = OverWhite(in[2], in[3]);      // blue
      row[3 * size_t{x} + 1] = OverWhite(in[1], in[3]);  // green
      row[3 * size_t{x} + 2] = OverWhite(in[0], in[3]);  // red
    }
    if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size()) return writeFailure();
  }
  if (!file.Close()) return writeFailure();
  return std::nullopt;
}

#else

std::optional<Failure> WritePngAsBitmap(const std::string& source, TempFile&) {
  return Failure{LOGOIMG_ERR_SOURCE,
                 "cannot read the source '" + source + "': this build has no PNG support"};
}

#endif

}  // namespace

bool IsPngPath(const std::string& path) {
  if (path.size() < 4) return false;
  const char* ext = path.c_str() + path.size() - 4;
  return ext[0] == '.' && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'n' && (ext[3] | 0x20) == 'g';
}

int ReadPngSize(const std::string& path, int32_t& width, int32_t& height) {
#if defined(DEDOVEZIR_HAVE_SPNG)
  PngReader reader;
  if (auto failure = reader.Open(path)) return Report(*failure);
  const spng_ihdr& ihdr = reader.ihdr();
  // The decoder itself refuses a zero size and one beyond 2^31 - 1.
  if (ihdr.width == 0 || ihdr.width > INT32_MAX) {
    return Report(PngReader::Broken(path, SPNG_EWIDTH));
  }
  if (ihdr.height == 0 || ihdr.height > INT32_MAX) {
    return Report(PngReader::Broken(path, SPNG_EHEIGHT));
  }
  width = static_cast<int32_t>(ihdr.width);
  height = static_cast<int32_t>(ihdr.height);
  return 0;
#else
  (void)width;
  (void)height;
  TempFile none;
  return Report(*WritePngAsBitmap(path, none));
#endif
}

int RunExportOnPng(ExportFn fn, const std::string& source, const LogoImgParam& param,
                   const std::string& destination) {
  TempFile temp;
  try {
    // The decoded picture is dropped before the library runs, so the two never take memory
    // at the same time.
    if (auto failure = WritePngAsBitmap(source, temp)) return Report(*failure);
  } catch (const std::bad_alloc&) {
    return Report(Failure{LOGOIMG_ERR_MEMORY, "not enough memory to decode '" + source + "'"});
  }
  const int32_t status =
      fn(ToLibraryPath(temp.path()).c_str(), &param, ToLibraryPath(destination).c_str());
  temp.Remove();
  return ReportStatus(status, source, destination);
}

}  // namespace logoimg
