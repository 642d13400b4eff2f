// One fuzz input through one export: the first bytes choose the parameter record, the rest is
// the source file. The call must give a status its export can give for that record, leave no
// block behind, write a whole, well-formed file on success and nothing (not even a temporary
// file) on failure, and read no colour beyond those the record supplies.
//
// The parameter prefix, kPrefixBytes long (missing bytes count as zero):
//   0, 1    width, height: 1 + b % 64 for b < 0xFC; else 0, -1, INT32_MIN, 65 (0xFF)
//   2       colorCount by b & 7: 0 and 5 give 1; 1 and 6 give 2; 2 gives 3 + (b >> 3);
//           3 gives INT32_MAX - (b >> 3); 4 takes bytes 3-6 whole; 7 gives -(b >> 3)
//   3-6     colorCount, little-endian, for mode 4; a count from 2^18 up to where the logo's
//           palette no longer fits a block is taken modulo 2^18 (see ColorCount)
//   7       halftone: b % 3 for b < 0xF0; else 3, -1, INT32_MIN, INT32_MAX by b & 3
//   8       brightness: 1 + b % 5 for b < 0xF0; else 0, 6, -1, INT32_MIN by b & 3
//   9       pixelFormat: 2 or 256 by b & 1 for b < 0xF0; else 0, 255, 257, 0xFFFFFFFF by b & 3
//   10      colours 0 (low half) and 1 (high half), by value % 8: pure red, green, blue, black,
//           white, bytes 12-15 or 16-19, those with the top byte set, red with the top byte set
//   11      0xFF: no colour array at all
//   12-19   colours 0 and 1, little-endian, for the choices that take them
// scripts/fuzz-run's seed maker (fuzz/make_seeds.py) writes the same layout.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/logo_api.h"
#include "platform/fault_injection.h"
#include "platform/memory_block.h"

namespace dedovezir::fuzz {

constexpr size_t kPrefixBytes = 20;

enum class Export { Logo, Resize, Brightness, Extract };

struct ExportInput {
  LogoImgParam param{};
  std::unique_ptr<uint32_t[]> colors;  // exactly the entries the record promises, at most 2
  const uint8_t* file = nullptr;
  size_t fileSize = 0;
};

inline uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline int32_t Size(uint8_t b) {
  if (b < 0xFC) return 1 + b % 64;
  const int32_t odd[4] = {0, -1, INT32_MIN, 65};
  return odd[b & 3];
}

inline int32_t ColorCount(const uint8_t* p) {
  const int32_t high = p[0] >> 3;
  switch (p[0] & 7) {
    case 0: case 5: return 1;
    case 1: case 6: return 2;
    case 2: return 3 + high;
    case 3: return INT32_MAX - high;
    case 4: {
      // The logo's palette holds colorCount + 1 entries of 4 bytes: a count that fits a block
      // but not a megabyte is a valid call that writes up to 4 GiB, time the fuzzer spends
      // nowhere else. Its low bits, all the extraction reads, are kept.
      const auto raw = static_cast<int32_t>(Le32(p + 1));
      return raw >= (1 << 18) && raw < 0x3FFFFFFE ? raw % (1 << 18) : raw;
    }
    default: return -high;
  }
}

inline uint32_t Colour(uint8_t choice, uint32_t raw) {
  switch (choice % 8) {
    case 0: return 0x0000FF;
    case 1: return 0x00FF00;
    case 2: return 0xFF0000;
    case 3: return 0x000000;
    case 4: return 0xFFFFFF;
    case 5: return raw;
    case 6: return raw | 0xFF000000u;
    default: return 0xFF0000FFu;
  }
}

inline ExportInput DecodeInput(const uint8_t* data, size_t size) {
  uint8_t prefix[kPrefixBytes] = {};
  std::memcpy(prefix, data, size < kPrefixBytes ? size : kPrefixBytes);
  ExportInput input;
  LogoImgParam& p = input.param;
  p.width = Size(prefix[0]);
  p.height = Size(prefix[1]);
  p.colorCount = ColorCount(prefix + 2);
  const int32_t oddHalftone[4] = {3, -1, INT32_MIN, INT32_MAX};
  p.halftone = prefix[7] < 0xF0 ? prefix[7] % 3 : oddHalftone[prefix[7] & 3];
  const int32_t oddBrightness[4] = {0, 6, -1, INT32_MIN};
  p.brightness = prefix[8] < 0xF0 ? 1 + prefix[8] % 5 : oddBrightness[prefix[8] & 3];
  const uint32_t oddFormat[4] = {0, 255, 257, 0xFFFFFFFFu};
  p.pixelFormat = prefix[9] < 0xF0 ? ((prefix[9] & 1) ? 256u : 2u) : oddFormat[prefix[9] & 3];
  if (prefix[11] != 0xFF) {
    // As many entries as the record promises (at most the two any command reads), so that a
    // read past them is caught.
    const size_t entries = p.colorCount >= 2 ? 2 : 1;
    input.colors.reset(new uint32_t[entries]);
    input.colors[0] = Colour(prefix[10] & 0x0F, Le32(prefix + 12));
    if (entries == 2) input.colors[1] = Colour(prefix[10] >> 4, Le32(prefix + 16));
  }
  p.colors = input.colors.get();
  if (size > kPrefixBytes) {
    input.file = data + kPrefixBytes;
    input.fileSize = size - kPrefixBytes;
  }
  return input;
}

// The status the export's checks give for the record, or LOGOIMG_SUCCESS when they pass.
inline int32_t ValidationStatus(Export which, const LogoImgParam& p) {
  const bool sized = which != Export::Brightness;
  const bool coloured = which == Export::Logo || which == Export::Extract;
  if (sized && (p.width <= 0 || p.height <= 0)) return LOGOIMG_ERR_PARAM;
  if (coloured && (p.colorCount <= 0 || p.colors == nullptr)) return LOGOIMG_ERR_PARAM;
  if (which == Export::Logo && (p.halftone < 0 || p.halftone > 2)) return LOGOIMG_ERR_PARAM;
  if ((which == Export::Logo || which == Export::Brightness) &&
      (p.brightness < 1 || p.brightness > 5)) {
    return LOGOIMG_ERR_PARAM;
  }
  if (which == Export::Extract && p.pixelFormat != 2 && p.pixelFormat != 256) {
    return LOGOIMG_ERR_PARAM;
  }
  return LOGOIMG_SUCCESS;
}

// A run-length source claims any size in a few bytes. Past this size the image block is made
// to fail, as a failed allocation would, so that the fuzzer spends its time in the commands
// rather than in gigabytes of zero pixels. Sizes beyond 32 bits still take the loader's path.
constexpr uint64_t kLargestImage = uint64_t{1} << 20;

inline uint64_t Magnitude(const uint8_t* p) {
  const auto v = static_cast<int32_t>(Le32(p));
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(v))
               : static_cast<uint64_t>(v);
}

inline uint64_t ClaimedImageSize(const uint8_t* file, size_t size) {
  if (size < 26) return 0;
  return 54 + ((3 * Magnitude(file + 18) + 3) & ~uint64_t{3}) * Magnitude(file + 22);
}

inline uint64_t Stride(uint64_t bits, uint64_t width) { return (bits * width + 31) / 32 * 4; }

[[noreturn]] inline void Finding(const char* what) {
  std::fprintf(stderr, "export fuzz: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) Finding(what);
}

// One scratch directory per process, made on the first input inside DEDOVEZIR_FUZZ_SCRATCH
// when set, else in memory where the system has such a file system. A plain array, so that it
// is still there when the exit handler removes the directory.
inline char scratchDir[4096];

inline void RemoveScratch() {
  std::remove((std::string(scratchDir) + "/input.bmp").c_str());
  std::remove((std::string(scratchDir) + "/output.bmp").c_str());
  rmdir(scratchDir);
}

inline std::string ScratchDir() {
  if (scratchDir[0] == 0) {
    const char* base = std::getenv("DEDOVEZIR_FUZZ_SCRATCH");
    if (base == nullptr || base[0] == 0) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const int length =
        std::snprintf(scratchDir, sizeof scratchDir, "%s/dedovezir-export-fuzz-XXXXXX", base);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof scratchDir) std::abort();
    if (mkdtemp(scratchDir) == nullptr) std::abort();
    std::atexit(RemoveScratch);
  }
  return scratchDir;
}

inline size_t EntriesIn(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) std::abort();
  size_t entries = 0;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++entries;
  }
  closedir(dir);
  return entries;
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

// The written file against the layout its command promises.
inline void CheckOutput(Export which, const LogoImgParam& p, const std::vector<uint8_t>& out) {
  Require(out.size() >= 54, "output shorter than its headers");
  const auto bits = static_cast<uint16_t>(out[28] | (out[29] << 8));
  const uint32_t offBits = Le32(out.data() + 10);
  const auto width = static_cast<int32_t>(Le32(out.data() + 18));
  const auto height = static_cast<int32_t>(Le32(out.data() + 22));
  if (which == Export::Brightness) {
    Require(bits == 24 && width > 0 && height > 0, "brightness output is not 24-bit");
    Require(out.size() >= 54 + Stride(24, static_cast<uint32_t>(width)) *
                                   static_cast<uint32_t>(height),
            "brightness output cuts its rows");
    return;
  }
  // The brightness command keeps a 24-bit source's own bfSize, whatever it says; every other
  // output is built, its length in its header.
  Require(Le32(out.data() + 2) == out.size(), "output length differs from its bfSize");
  Require(width == p.width && height == p.height, "output is not of the requested size");
  const uint64_t w = static_cast<uint32_t>(p.width);
  const uint64_t h = static_cast<uint32_t>(p.height);
  uint64_t depth = 24;
  uint64_t tableEntries = 0;
  if (which == Export::Extract) {
    depth = p.pixelFormat == 2 ? 1 : 8;
    tableEntries = p.pixelFormat == 2 ? 2 : 256;
  } else if (which == Export::Logo) {
    depth = p.colorCount == 1 ? 1 : 8;
    tableEntries = static_cast<uint64_t>(p.colorCount) + 1;
  }
  Require(bits == depth, "output depth");
  Require(offBits == 54 + 4 * tableEntries, "output pixel offset");
  const uint64_t stride = Stride(depth, w);
  Require(out.size() == offBits + stride * h, "output length");
  // Bytes past the last pixel of each row are zero, and so are the bits past it in a 1-bit row.
  const uint64_t used = (depth * w + 7) / 8;
  for (uint64_t y = 0; y < h; ++y) {
    const uint8_t* row = out.data() + offBits + y * stride;
    for (uint64_t x = used; x < stride; ++x) Require(row[x] == 0, "row padding is not zero");
    if (depth == 1 && w % 8 != 0) {
      Require((row[used - 1] & (0xFF >> (w % 8))) == 0, "bits past the last pixel are set");
    }
    if (depth == 8) {
      const uint8_t other = which == Export::Extract ? static_cast<uint8_t>(p.colorCount) : 2;
      for (uint64_t x = 0; x < w; ++x) {
        Require(row[x] <= 1 || row[x] == other, "8-bit pixel outside the values it may take");
      }
    }
  }
}

inline int Run(Export which, const uint8_t* data, size_t size) {
  const std::string source = ScratchDir() + "/input.bmp";
  const std::string destination = ScratchDir() + "/output.bmp";
  const ExportInput input = DecodeInput(data, size);
  FILE* file = std::fopen(source.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (input.fileSize != 0 && std::fwrite(input.file, 1, input.fileSize, file) != input.fileSize) {
    std::abort();
  }
  std::fclose(file);
  std::remove(destination.c_str());

  const std::u16string sourcePath(source.begin(), source.end());
  const std::u16string destinationPath(destination.begin(), destination.end());
  const int64_t liveBefore = platform::LiveBlockCount();
  const int64_t lockedBefore = platform::LockedBlockCount();

  fault::Reset();
  const uint64_t claimed = ClaimedImageSize(input.file, input.fileSize);
  if (claimed > kLargestImage && claimed <= UINT32_MAX) {
    fault::FailNth(fault::Point::Allocate, 2);  // the loader's image block, after the file's
  }
  using Fn = int32_t (*)(const LogoImgPathChar*, const LogoImgParam*, const LogoImgPathChar*);
  const Fn fns[4] = {QORLogoImgProc, QORLogoImgReSize, QORLogoImgBrightness,
                     QORLogoImgExtractPix};
  const int32_t status = fns[static_cast<int>(which)](sourcePath.c_str(), &input.param,
                                                      destinationPath.c_str());
  fault::Reset();

  Require(platform::LiveBlockCount() == liveBefore, "a block leaked");
  Require(platform::LockedBlockCount() == lockedBefore, "a block was left locked");
  const int32_t validation = ValidationStatus(which, input.param);
  if (validation != LOGOIMG_SUCCESS) {
    Require(status == validation, "a record the checks refuse was not refused as such");
  } else {
    // The source is a readable file and the destination's directory is writable: only the
    // memory and format refusals remain.
    Require(status == LOGOIMG_SUCCESS || status == LOGOIMG_ERR_MEMORY ||
                status == LOGOIMG_ERR_FORMAT,
            "a status the command cannot give here");
  }
  if (status == LOGOIMG_SUCCESS) {
    CheckOutput(which, input.param, ReadAll(destination));
    Require(EntriesIn(ScratchDir()) == 2, "a file beside the output");
  } else {
    Require(EntriesIn(ScratchDir()) == 1, "a failed call left a file behind");
  }
  return 0;
}

}  // namespace dedovezir::fuzz
