// An export fuzz input in memory: its parameter record, decoded from its first bytes, the
// limit on the image its source claims, and the layout an output must have. Shared by the
// export targets (export_fuzz.h), the host jobs target (host_jobs_fuzz.h) and the crasher
// replay test; plain code over memory, no files.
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

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "api/logo_api.h"
#include "finding.h"
#include "platform/fault_injection.h"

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
  if (size != 0) std::memcpy(prefix, data, size < kPrefixBytes ? size : kPrefixBytes);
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

// Disarms every fault point, then arms the one that fails the loader's image block (its second
// allocation, after the file's) when the source claims an image beyond kLargestImage.
inline void LimitImageBlock(const ExportInput& input) {
  fault::Reset();
  const uint64_t claimed = ClaimedImageSize(input.file, input.fileSize);
  if (claimed > kLargestImage && claimed <= UINT32_MAX) fault::FailNth(fault::Point::Allocate, 2);
}

inline uint64_t Stride(uint64_t bits, uint64_t width) { return (bits * width + 31) / 32 * 4; }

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

}  // namespace dedovezir::fuzz
