// bench_make_bmp WIDTH HEIGHT OUT [24|8|rle8|16|32]: writes a photo-like bitmap for the
// comparison runs (24 bits unless told otherwise).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_images.h"

namespace {

// Accepts a whole decimal number from 1 to 30000 and leaves out unchanged otherwise. Text without
// digits fails on end == text, "12x" on the leftover character, and an overflowing number on the
// range, as strtol then returns the limit of long.
bool ParseSize(const char* text, int32_t& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 30000) return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t width = 0;
  int32_t height = 0;
  // The count is tested first, so argv[1] and argv[2] are read only when they exist.
  if ((argc != 4 && argc != 5) || !ParseSize(argv[1], width) || !ParseSize(argv[2], height)) {
    std::fprintf(stderr, "usage: bench_make_bmp WIDTH HEIGHT OUT [24|8|rle8|16|32]\n");
    return 2;
  }
  const std::string depth = argc == 5 ? argv[4] : "24";
  const bench::Picture picture = bench::MakePhotoLike(width, height);
  bench::Bytes file;
  if (depth == "24") {
    file = bench::Encode24(picture);
  } else if (depth == "8") {
    file = bench::EncodePalette8(picture);
  } else if (depth == "rle8") {
    file = bench::EncodeRle8(picture);
  } else if (depth == "16") {
    file = bench::Encode16(picture);
  } else if (depth == "32") {
    file = bench::Encode32(picture);
  } else {
    std::fprintf(stderr, "bench_make_bmp: unknown depth '%s'\n", depth.c_str());
    return 2;
  }
  // A failed write exits with 1, while bad arguments, including an unknown depth, exit with 2.
  if (!bench::WriteFile(argv[3], file)) {
    std::fprintf(stderr, "bench_make_bmp: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
