/*
 * Lets a bitmap-only library work on PNG files. An export decodes the whole PNG, writes it to a
 * temporary bitmap, closes that file, runs the library function on its path and removes it; a size
 * query reads only the header. Helper steps return an optional Failure that is empty on success,
 * and the entry points turn it into one printed line and an exit code through Report. Without the
 * PNG decoder compiled in, both paths end in the same refusal.
 */
#include "png_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "temp_file.h"
#include "utf8_files.h"

#if defined(DEDOVEZIR_HAVE_SPNG)
#include "png/png_bitmap.h"
#endif

namespace logoimg {

namespace {

struct Failure {
  int status = 0;
  std::string message;
};

int Report(const Failure& failure) {
  // The last branch needs no test of its own because the failures built here carry one of these
  // three statuses; a new status would be printed as LOGOIMG_ERR_CREATE until it is added.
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
    // Clearing file_ first keeps the destructor from closing the same stream twice. A file must be
    // held, since fclose does not accept null.
    std::FILE* file = file_;
    file_ = nullptr;
    return std::fclose(file) == 0;
  }

 private:
  std::FILE* file_ = nullptr;
};

#if defined(DEDOVEZIR_HAVE_SPNG)

// A new temporary file for the decoded picture. The ".bmp" ending is what the library's
// loader asks of a source name.
std::optional<Failure> CreateTempBitmap(TempFile& temp, StdioFile& file) {
  std::string error;
  std::FILE* created = CreateTempFile(".bmp", temp, error);
  if (created == nullptr) return Failure{LOGOIMG_ERR_CREATE, error + " for the PNG source"};
  file.Reset(created);
  return std::nullopt;
}

std::optional<Failure> OpenPng(const std::string& path, StdioFile& file) {
  // Clearing errno keeps an error left by an earlier call out of the message below.
  errno = 0;
  file.Reset(OpenFile(path, "rb"));
  if (file.get() != nullptr) return std::nullopt;
  return Failure{LOGOIMG_ERR_SOURCE,
                 "cannot read the source '" + path + "': " + std::strerror(errno)};
}

Failure DecodeFailure(const std::string& path, const dedovezir::png::PngBitmap& decoded) {
  using dedovezir::png::Failure;
  // Inside this function Failure means the decoder's enum, while the braced returns build the
  // local struct named by the return type.
  switch (decoded.failure) {
    case Failure::kTooLarge:
      return {LOGOIMG_ERR_MEMORY, "the PNG source '" + path + "' (" +
                                      std::to_string(decoded.width) + " x " +
                                      std::to_string(decoded.height) +
                                      ") is too large for a bitmap"};
    case Failure::kMemory:
      return {LOGOIMG_ERR_MEMORY, "not enough memory to decode '" + path + "'"};
    default:
      return {LOGOIMG_ERR_SOURCE,
              "the source '" + path + "' is not an intact PNG file (" + decoded.reason + ")"};
  }
}

// Decodes `source` and writes it, over white, as a classic bottom-up 24-bit bitmap into a
// new temporary file. Nothing is created unless the whole PNG decodes.
std::optional<Failure> WritePngAsBitmap(const std::string& source, TempFile& temp) {
  StdioFile input;
  if (auto failure = OpenPng(source, input)) return failure;
  const dedovezir::png::PngBitmap decoded = dedovezir::png::DecodePng(input.get());
  if (!decoded) return DecodeFailure(source, decoded);

  StdioFile file;
  if (auto failure = CreateTempBitmap(temp, file)) return failure;
  errno = 0;
  // A full disk may show only when buffered bytes are flushed, so the close counts as part of the
  // write. It also puts the data in place before the library opens the file by name.
  if (std::fwrite(decoded.file.data(), 1, decoded.file.size(), file.get()) !=
          decoded.file.size() ||
      !file.Close()) {
    return Failure{LOGOIMG_ERR_CREATE,
                   "cannot write the temporary file '" + temp.path() + "': " + std::strerror(errno)};
  }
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
  // Setting bit 0x20 folds ASCII capitals: 'P' is 0x50 and becomes 0x70, 'p'.
  return ext[0] == '.' && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'n' && (ext[3] | 0x20) == 'g';
}

int ReadPngSize(const std::string& path, int32_t& width, int32_t& height) {
#if defined(DEDOVEZIR_HAVE_SPNG)
  StdioFile file;
  if (auto failure = OpenPng(path, file)) return Report(*failure);
  const dedovezir::png::PngBitmap header = dedovezir::png::ReadPngHeader(file.get());
  if (!header) return Report(DecodeFailure(path, header));
  width = static_cast<int32_t>(header.width);
  height = static_cast<int32_t>(header.height);
  return 0;
#else
  (void)width;
  (void)height;
  TempFile none;
  // In this build WritePngAsBitmap always returns a failure, so it can be dereferenced unchecked,
  // and the size query prints the same refusal as an export.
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
  // The message names the user's source, not the temporary path the library was given.
  return ReportStatus(status, source, destination);
}

}  // namespace logoimg
