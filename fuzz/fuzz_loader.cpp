// Any bytes as a source bitmap: the loader and the resize command must refuse or decode them
// without touching memory outside their blocks, and leave no block behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/logo_api.h"
#include "bitmap/loader.h"
#include "platform/fault_injection.h"
#include "platform/memory_block.h"

namespace {

// A run-length source claims any size in a few bytes. Past this size the image block is made
// to fail, as a failed allocation would, so that the fuzzer spends its time decoding rather
// than zero-filling gigabytes. Sizes beyond 32 bits still take the loader's own path.
constexpr uint64_t kLargestImage = uint64_t{16} << 20;

uint64_t Magnitude(const uint8_t* p) {
  const auto v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (uint32_t{p[1]} << 8) |
                                      (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(v))
               : static_cast<uint64_t>(v);
}

// The block the loader would allocate for the header's width and height.
uint64_t ClaimedImageSize(const uint8_t* data, size_t size) {
  if (size < 26) return 0;
  return 54 + ((3 * Magnitude(data + 18) + 3) & ~uint64_t{3}) * Magnitude(data + 22);
}

// The file's block is the first allocation of a load, the image block the second.
void LimitImageBlock(uint64_t claimed) {
  dedovezir::fault::Reset();
  if (claimed > kLargestImage && claimed <= UINT32_MAX) {
    dedovezir::fault::FailNth(dedovezir::fault::Point::Allocate, 2);
  }
}

// One scratch directory per process, made on the first input inside DEDOVEZIR_FUZZ_SCRATCH
// when set, else in memory where the system has such a file system (every input is written and
// read twice). A plain array, so that it is still there when the exit handler removes it.
char scratchDir[4096];

void RemoveScratch() {
  std::remove((std::string(scratchDir) + "/input.bmp").c_str());
  std::remove((std::string(scratchDir) + "/output.bmp").c_str());
  rmdir(scratchDir);
}

std::string ScratchDir() {
  if (scratchDir[0] == 0) {
    const char* base = std::getenv("DEDOVEZIR_FUZZ_SCRATCH");
    if (base == nullptr || base[0] == 0) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const int length =
        std::snprintf(scratchDir, sizeof scratchDir, "%s/dedovezir-fuzz-XXXXXX", base);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof scratchDir) std::abort();
    if (mkdtemp(scratchDir) == nullptr) std::abort();
    std::atexit(RemoveScratch);
  }
  return scratchDir;
}

std::u16string Utf16(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source = ScratchDir() + "/input.bmp";
  const std::string destination = ScratchDir() + "/output.bmp";
  FILE* file = std::fopen(source.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  const std::u16string sourcePath = Utf16(source);
  const std::u16string destinationPath = Utf16(destination);
  const uint64_t claimed = ClaimedImageSize(data, size);
  const int64_t liveBefore = dedovezir::platform::LiveBlockCount();

  LimitImageBlock(claimed);
  dedovezir::LoadRgb24Image(sourcePath.c_str()).block().Reset();

  LimitImageBlock(claimed);
  const LogoImgParam param{16, 16, 1, nullptr, 0, 3, 2};
  QORLogoImgReSize(sourcePath.c_str(), &param, destinationPath.c_str());
  dedovezir::fault::Reset();

  if (dedovezir::platform::LiveBlockCount() != liveBefore) std::abort();  // a block leaked
  return 0;
}
